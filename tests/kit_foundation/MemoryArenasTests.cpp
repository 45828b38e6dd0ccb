// The allocator's arena bound, each case in a fresh copy of the test program: arenas are process-wide and
// never go away, so the test program's own threads must not count.
#include "kit/foundation/MemoryArenas.hpp"
#include "helpers/InFreshProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A sanitizer's allocator takes malloc's place: glibc's arenas and its mapping threshold are not in play.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool glibcAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool glibcAllocator = false;
#else
constexpr bool glibcAllocator = true;
#endif
#else
constexpr bool glibcAllocator = true;
#endif

// The process's resident bytes now.
long resident()
{
    long pages = 0, residentPages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &residentPages) != 2) {
            residentPages = 0;
        }
        std::fclose(statm);
    }
    return residentPages * sysconf(_SC_PAGESIZE);
}

// In a child: the bound (none when 0), then eight threads that each allocate while all are alive; the
// child's exit code is the arena count (capped at 255).
int arenasAfterEightThreads(int bound)
{
    return sorelle_test::inFreshProcess([&] {
        if (bound > 0 && !kit::MemoryArenas::limit(bound)) {
            return 255;
        }
        constexpr int threads = 8;
        std::barrier<> allAlive(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&allAlive] {
                void* volatile held = std::malloc(4096);
                allAlive.arrive_and_wait(); // no thread ends, handing its arena on, before all have one
                std::free(held);
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        return static_cast<int>(std::min<std::size_t>(kit::MemoryArenas::count(), 254));
    });
}

TEST(MemoryArenas, ThreadsShareTheBoundedArenasWhereEachWouldOtherwiseTakeItsOwn)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
    }
    const int unbounded = arenasAfterEightThreads(0);
    EXPECT_GT(unbounded, 2) << "without a bound every allocating thread takes an arena of its own";
    const int bounded = arenasAfterEightThreads(2);
    EXPECT_GE(bounded, 1);
    EXPECT_LE(bounded, 2) << "arenas with the bound at 2 (unbounded: " << unbounded << ")";
}

// In a child: the mapping threshold (none when 0), then a 4 MB block made, freed and made again; the
// child's exit code is how many blocks are mapped on their own at the end.
int mappedAfterASecondBigBlock(std::size_t threshold)
{
    return sorelle_test::inFreshProcess([&] {
        if (threshold > 0 && !kit::MemoryArenas::mapBlocksFrom(threshold)) {
            return 255;
        }
        constexpr std::size_t big = 4u << 20;
        void* volatile first = std::malloc(big);
        std::free(first);
        void* volatile second = std::malloc(big);
        const std::size_t mapped = kit::MemoryArenas::mappedBlocks();
        std::free(second);
        return static_cast<int>(std::min<std::size_t>(mapped, 254));
    });
}

TEST(MemoryArenas, ABigBlockMadeAgainAfterItsFreeIsStillMappedOnItsOwn)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc mapping threshold";
    }
    EXPECT_EQ(mappedAfterASecondBigBlock(0), 0)
        << "without a fixed threshold the second block comes from the arena, which keeps it when freed";
    EXPECT_EQ(mappedAfterASecondBigBlock(1u << 20), 1);
}

// In a child set up as the program is (two arenas, blocks of 1 MB and more mapped on their own) and with
// the top kept up to `kept` bytes (none when 0): a thread of its own makes a frame's worth of 64 kB blocks
// (32 MB), touches them and frees them all. The child's exit code is how many megabytes the free gave back
// to the system (capped at 254).
int megabytesGivenBackAfterAFrame(std::size_t kept)
{
    return sorelle_test::inFreshProcess([&] {
        if (!kit::MemoryArenas::limit(2) || !kit::MemoryArenas::mapBlocksFrom(1u << 20) ||
            (kept > 0 && !kit::MemoryArenas::keepFreedTopUpTo(kept))) {
            return 255;
        }
        long givenBack = 0;
        std::thread frame([&] {
            constexpr std::size_t block = 64u << 10, blocks = 512;
            std::vector<char*> held;
            for (std::size_t i = 0; i < blocks; ++i) {
                held.push_back(static_cast<char*>(std::malloc(block)));
                std::memset(held.back(), 1, block);
            }
            const long before = resident();
            for (auto it = held.rbegin(); it != held.rend(); ++it) {
                std::free(*it);
            }
            givenBack = before - resident();
        });
        frame.join();
        return static_cast<int>(std::clamp<long>(givenBack >> 20, 0, 254));
    });
}

TEST(MemoryArenas, AFramesBlocksFreedStayWithTheArenaForTheNextFrameWhenItsTopIsKept)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
    }
    EXPECT_GE(megabytesGivenBackAfterAFrame(0), 8)
        << "with the mapping threshold fixed, the arena gives back a freed frame at once";
    EXPECT_LE(megabytesGivenBackAfterAFrame(64u << 20), 1);
}

// In a child set up as the program is (one arena, blocks of 1 MB and more mapped on their own, the top kept
// up to 64 MB): a surface's 48 MB of 64 kB blocks, touched, then one small block the program keeps beyond
// them, so the surface's blocks freed lie below a block in use and the top's bound never reaches them. The
// child's exit code is how many megabytes went back when the surface's blocks were freed, plus 100 when
// the give-back (asked for only when `giveBack`) took 40 MB or more of them back afterwards.
int afterASurfaceBelowAKeptBlock(bool giveBack)
{
    return sorelle_test::inFreshProcess([&] {
        if (!kit::MemoryArenas::limit(1) || !kit::MemoryArenas::mapBlocksFrom(1u << 20) ||
            !kit::MemoryArenas::keepFreedTopUpTo(64u << 20)) {
            return 255;
        }
        constexpr std::size_t block = 64u << 10, blocks = 768;
        std::vector<char*> surface;
        for (std::size_t i = 0; i < blocks; ++i) {
            surface.push_back(static_cast<char*>(std::malloc(block)));
            std::memset(surface.back(), 1, block);
        }
        char* volatile kept = static_cast<char*>(std::malloc(256));
        kept[0] = 1;
        const long shown = resident();
        for (char* piece : surface) {
            std::free(piece);
        }
        const long closed = resident();
        int code = static_cast<int>(std::clamp<long>((shown - closed) >> 20, 0, 99));
        if (giveBack && kit::MemoryArenas::giveBackFree() && closed - resident() >= (40l << 20)) {
            code += 100;
        }
        std::free(kept);
        return code;
    });
}

TEST(MemoryArenas, TheGiveBackReturnsFreedBlocksBelowOneStillInUse)
{
    if (!glibcAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
    }
    const int held = afterASurfaceBelowAKeptBlock(false);
    EXPECT_LE(held, 1) << "a free below a block in use gives nothing back by itself";
    const int givenBack = afterASurfaceBelowAKeptBlock(true);
    EXPECT_GE(givenBack, 100) << "the give-back returns the surface's pages (exit code " << givenBack << ")";
}

} // namespace
