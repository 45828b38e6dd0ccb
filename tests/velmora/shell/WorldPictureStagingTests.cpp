// The memory the main window reads each world frame back into: the picture the world drew, cut to the
// window's shape, at the pixels it was drawn at (a software rasteriser draws half the window's pixels per
// side, and the window stretches the picture as it paints it), and given back when the picture shrinks.
#include "velmora/shell/WorldPictureStaging.hpp"

#include "helpers/ResidentPages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using velmora::WorldPictureStaging;
using Size = WorldPictureStaging::Size;

TEST(WorldPictureStaging, AFrameIsReadBackAtTheDrawnPicturesPixelsCutToTheWindowsShape)
{
    struct Case {
        const char* name;
        Size drawn, window, readBack;
    };
    for (const Case c : {
             // A software rasteriser at its settled half scale: a quarter of the window's pixels.
             Case{"half scale", {680, 430}, {1360, 860}, {680, 430}},
             // A GPU draws the window's pixels.
             Case{"full scale", {1360, 860}, {1360, 860}, {1360, 860}},
             // Half of an odd window, rounded: the shapes agree to within a pixel, the whole picture stays.
             Case{"odd window", {683, 384}, {1365, 767}, {683, 384}},
             // A frame drawn before a resize: its middle cut to the new shape, still at its own pixels.
             Case{"resized narrower", {680, 430}, {1100, 700}, {676, 430}},
             Case{"resized taller", {680, 190}, {1360, 860}, {300, 190}},
             // A frame drawn for a larger window than the one now shown is never read back larger.
             Case{"window shrank", {1360, 860}, {680, 430}, {680, 430}},
             Case{"no window", {680, 430}, {0, 0}, {0, 0}},
             Case{"no picture", {0, 0}, {1360, 860}, {0, 0}},
         }) {
        SCOPED_TRACE(c.name);
        const Size got = WorldPictureStaging::readBackSize(c.drawn, c.window);
        EXPECT_EQ(got.width, c.readBack.width);
        EXPECT_EQ(got.height, c.readBack.height);
    }
}

TEST(WorldPictureStaging, ASteadySizeKeepsItsMemoryAndASmallerOneGivesTheLargerBack)
{
    WorldPictureStaging staging;
    const std::byte* full = staging.prepare({1360, 860});
    EXPECT_EQ(staging.heldBytes(), std::size_t{1360} * 860 * 4);
    EXPECT_EQ(staging.prepare({1360, 860}), full) << "a steady window allocates nothing";

    // The drawn scale settles at half: the window-sized memory goes.
    staging.prepare({680, 430});
    EXPECT_EQ(staging.size(), (Size{680, 430}));
    EXPECT_EQ(staging.heldBytes(), std::size_t{680} * 430 * 4);

    staging.prepare({0, 0});
    EXPECT_EQ(staging.heldBytes(), 0u) << "nothing to read back holds nothing";
}

// The read-back writes every byte of the memory, so new memory is not filled first: on the main thread that
// fill cost a new window size a stall as long as a frame. A picture large enough to be mapped on its own
// shows it: none of its pages are touched until the read-back writes them.
TEST(WorldPictureStaging, NewMemoryIsLeftForTheReadBackToFill)
{
    WorldPictureStaging staging;
    const Size fiveK{5120, 2880};
    const std::byte* memory = staging.prepare(fiveK);
    const double share = sorelle_test::residentShare(memory, staging.heldBytes());
    ASSERT_GE(share, 0) << "the system cannot say which pages are in memory";
    EXPECT_LT(share, 0.1) << "the new memory was written before the read-back: " << share * 100
                          << " % of its pages are in memory";
}

} // namespace
