// The allocator bounds the program sets for itself, tried in a fresh copy of this test program: they are
// process-wide and never go back.
#include "velmora/program/ProgramMemory.hpp"

#include "kit/foundation/MemoryArenas.hpp"
#include "helpers/InFreshProcess.hpp"
#include "helpers/ResidentPages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// In a child set up as the program sets itself up: one thread, as the render thread, first makes
// `heldBytes` it keeps (what else its arena holds), then bins two frames in turn, each `frameBytes` of
// 64 kB blocks made, written and freed. The child's exit code is the percentage of the second frame's pages
// that had to be faulted in again (255 where the set-up failed).
int secondFramePagesFaultedPercent(std::size_t heldBytes, std::size_t frameBytes)
{
    return sorelle_test::inFreshProcess([heldBytes, frameBytes] {
        if (!velmora::ProgramMemory::setUp()) {
            return 255;
        }
        long faulted = 0;
        std::thread renderThread([&] {
            constexpr std::size_t block = 64u << 10;
            std::vector<char*> kept(heldBytes / block);
            for (char*& b : kept) {
                b = static_cast<char*>(std::malloc(block));
                std::memset(b, 1, block);
            }
            std::vector<char*> held(frameBytes / block);
            for (int frame = 0; frame < 2; ++frame) {
                const long before = sorelle_test::pageFaultsHere();
                for (char*& b : held) {
                    b = static_cast<char*>(std::malloc(block));
                    std::memset(b, frame + 1, block);
                }
                faulted = sorelle_test::pageFaultsHere() - before;
                for (auto it = held.rbegin(); it != held.rend(); ++it) {
                    std::free(*it);
                }
            }
            for (char* b : kept) {
                std::free(b);
            }
        });
        renderThread.join();
        const long pages = static_cast<long>(frameBytes / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
        return static_cast<int>(std::clamp<long>(faulted * 100 / pages, 0, 254));
    });
}

// A software rasteriser's frame at the scale the ocean settles at bins about 27 MB in small blocks and
// frees them when the frame is done. Were the freed memory given back, every frame would fault it all in
// again, and the ocean then drew at about half its rate. A thread's arena grows in pieces of 64 MB: where
// what the arena already holds leaves a frame to spill into a new piece, the piece is empty again when the
// frame is done, and is kept all the same.
TEST(ProgramMemory, ASoftwareRasterisersFrameServesTheNextWithoutFaultingItsPagesInAgain)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "the sanitizer's allocator takes the C library's place";
    }
    struct Case {
        std::size_t heldBytes;
        std::size_t frameBytes;
    };
    for (const Case c : {Case{0, 48u << 20}, Case{40u << 20, 48u << 20}, Case{56u << 20, 27u << 20}}) {
        EXPECT_LE(secondFramePagesFaultedPercent(c.heldBytes, c.frameBytes), 5)
            << "of a " << (c.frameBytes >> 20) << " MB frame's pages faulted in again beside "
            << (c.heldBytes >> 20) << " MB held";
    }
}

} // namespace
