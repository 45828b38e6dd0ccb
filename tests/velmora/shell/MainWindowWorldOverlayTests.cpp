// What the main window draws over its ocean: the view's caption turned into the window's top-left points,
// the boundary notice 64 points above the bottom within 0.7 of the width, the failure text centred within
// 440 points; a hidden caption is not drawn.
#include "velmora/world/OceanViewSupport.hpp"

#include "velmora/shell/MainWindowWorld.hpp"

#include <gtest/gtest.h>

using kit::UnderlayOverlay;
using velmora::MainWindowWorld;

namespace {

TEST(MainWindowWorldOverlay, CaptionNoticeAndFailureLieWhereTheWindowShowsThem)
{
    testing_support::OceanViewRig rig;
    auto view = rig.makeView(); // 800 × 600
    view->measureCaption = [](const std::string&) { return std::pair<double, double>{48, 14}; };
    EXPECT_TRUE(MainWindowWorld::overlayOf(*view).labels.empty());

    view->showEchoCaption("5/3 · 25 分钟", {400, 100}); // its lower edge 116 above the bottom
    view->showCameraBoundary(true);
    UnderlayOverlay overlay = MainWindowWorld::overlayOf(*view);
    ASSERT_EQ(overlay.labels.size(), 2u);
    EXPECT_EQ(overlay.labels[0],
              (UnderlayOverlay::Label{
                  "5/3 · 25 分钟", UnderlayOverlay::Style::caption, {370, 600 - 116 - 18, 60, 18}}));
    EXPECT_EQ(overlay.labels[1].style, UnderlayOverlay::Style::notice);
    EXPECT_EQ(overlay.labels[1].text, velmora::DazirMetalView::boundaryNoticeText());
    EXPECT_EQ(overlay.labels[1].frame, (kit::Rect{120, 0, 560, 536}));

    view->echoAnchorMoved(std::nullopt); // behind the planet
    view->showCameraBoundary(false);
    EXPECT_TRUE(MainWindowWorld::overlayOf(*view).labels.empty());

    view->showFailure("海洋画面暂时不可用\nno GPU");
    overlay = MainWindowWorld::overlayOf(*view);
    ASSERT_EQ(overlay.labels.size(), 1u);
    EXPECT_EQ(overlay.labels[0].style, UnderlayOverlay::Style::failure);
    EXPECT_EQ(overlay.labels[0].frame, (kit::Rect{180, 0, 440, 600}));
}

} // namespace
