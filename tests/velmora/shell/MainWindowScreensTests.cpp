// The main window follows the desktop's screens: when the screen it was on goes away or the area left
// for windows shrinks past it, it comes back to the middle of the main screen; a change that leaves it
// reachable leaves it alone.
#include "velmora/shell/DashboardHarness.hpp"

#include <gtest/gtest.h>

namespace {

using shell_test::DashboardHarness;

TEST(MainWindowScreens, AWindowLeftOnAnUnpluggedScreenComesBackToTheMainOne)
{
    DashboardHarness h;
    h.backend->setScreens({{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}});
    h.window().setFrame({2200, 200, 1360, 860}); // moved to the monitor
    h.backend->setScreens({{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}});
    EXPECT_EQ(h.window().frame(), (kit::Rect{2200, 200, 1360, 860})) << "still reachable: left alone";

    h.backend->setScreens({{0, 0, 1920, 1080}}); // the monitor is unplugged
    EXPECT_EQ(h.window().frame(), (kit::Rect{280, 110, 1360, 860}));
}

TEST(MainWindowScreens, AnAreaForWindowsThatShrinksPastTheWindowMovesIt)
{
    DashboardHarness h;
    h.window().setFrame({1500, 700, 1360, 860}); // mostly off the right edge, 340 × 380 still showing
    h.backend->setScreens({{0, 0, 1920, 1080}});
    EXPECT_EQ(h.window().frame(), (kit::Rect{1500, 700, 1360, 860}));
    // A dock on the right leaves 1560 points: the inset frame (80 a side) no longer meets the area.
    h.backend->setScreens({{0, 0, 1560, 1080}});
    EXPECT_EQ(h.window().frame(), (kit::Rect{100, 110, 1360, 860}));
}

} // namespace
