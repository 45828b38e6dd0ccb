/*
 * Checks that a window frame written to the defaults reads back unchanged, that a stored value
 * which is not a usable frame reads back as none, and that a frame is moved only when the screens
 * show too little of it.
 */
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"

#include <gtest/gtest.h>

using namespace velmora;

TEST(WindowFrameKeeper, KeepsAndRestoresTheFrameAndRejectsMalformedOnes)
{
    // Declared before the defaults, so it is destroyed after them.
    testing_support::TemporaryFolder folder;
    kit::Defaults defaults("tests", folder.path());
    EXPECT_FALSE(WindowFrameKeeper::restore(defaults));
    WindowFrameKeeper::keep(defaults, {40, 60, 1360, 860});
    EXPECT_EQ(WindowFrameKeeper::restore(defaults), (kit::Rect{40, 60, 1360, 860}));

    // Besides missing or non-numeric parts, a zero width, a fifth number and a NaN are refused.
    for (const char* malformed : {"frame", "1 2 3", "1 2 x 4", "1 2 0 4", "1 2 3 4 5", "nan 2 3 4", ""}) {
        defaults.setString(WindowFrameKeeper::frameKey, malformed);
        EXPECT_FALSE(WindowFrameKeeper::restore(defaults)) << malformed;
    }
    // A number stored under the key, not a string.
    defaults.setDouble(WindowFrameKeeper::frameKey, 12);
    EXPECT_FALSE(WindowFrameKeeper::restore(defaults));
}

TEST(WindowFrameKeeper, AFrameNoScreenShowsComesBackCentred)
{
    const std::vector<kit::Rect> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const kit::Rect visible{100, 100, 1360, 860};
    EXPECT_EQ(WindowFrameKeeper::onScreen(visible, screens), visible);
    // On the second screen only.
    EXPECT_EQ(WindowFrameKeeper::onScreen({2000, 50, 900, 700}, screens), (kit::Rect{2000, 50, 900, 700}));
    // Only a sliver (under 80 points) overlaps: centred on the main screen.
    EXPECT_EQ(WindowFrameKeeper::onScreen({-1300, 100, 1360, 860}, screens),
              (kit::Rect{280, 110, 1360, 860}));
    // Wholly off both screens, so centred on the first: (1920 - 800) / 2 = 560, (1080 - 600) / 2 =
    // 240.
    EXPECT_EQ(WindowFrameKeeper::onScreen({5000, 5000, 800, 600}, screens), (kit::Rect{560, 240, 800, 600}));
    // With no screens to centre on, the frame stays as it was.
    EXPECT_EQ(WindowFrameKeeper::onScreen(visible, {}), visible);
}
