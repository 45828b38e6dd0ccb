// The headband lab sheet over the main window: whoever sets the live headband model's flag presents it,
// closing it from inside clears the flag, and its dismissal runs a parked menu action once.
#include "velmora/shell/SlotMarkersWindow.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Presentation.hpp"

#include <gtest/gtest.h>

namespace {

using shell_test::SlotMarkersWindow;

/// The headband console has no view yet (nothing offers it): a marker in its place closes its sheet as
/// a close button inside it would; the other slots are the window's own panels.
velmora::DashboardSlots withLabStandIn()
{
    velmora::DashboardSlots slots;
    slots.museLabSheet = [](const velmora::DashboardSlotContext&) {
        return kit::Component("MuseLabMarker", [](kit::ViewContext& ctx) {
            return kit::ZStack({kit::Shape::rectangle()
                                    .fill(kit::Color::rgb(0.1, 0.2, 0.3))
                                    .accessibilityIdentifier("museLabSheet"),
                                kit::Button("关闭", kit::dismissAction(ctx.environment()))
                                    .accessibilityIdentifier("closeMuseLab")})
                .frame(960, 704);
        });
    };
    return slots;
}

TEST(MainWindowLabSheet, TheHeadbandFlagPresentsTheLabAndClosingItClearsTheFlag)
{
    SlotMarkersWindow h(nullptr, withLabStandIn());
    EXPECT_FALSE(h.find("museLabSheet"));
    h.dashboard().setEegOpen(true);

    h.model->setShowConsole(true); // the lab panel's "打开传感器与训练"
    EXPECT_TRUE(h.model->hasSessionSheet());
    const auto sheet = h.find("museLabSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frame.width, 960);
    EXPECT_FALSE(h.dashboard().state().eegOpen) << "a session sheet closes the corner panels";

    int ran = 0;
    h.model->parkMenuAction([&ran] { ++ran; });
    const auto close = h.find("closeMuseLab");
    ASSERT_TRUE(close);
    h.click({close->frame.x + close->frame.width / 2, close->frame.y + close->frame.height / 2});
    h.update();
    EXPECT_FALSE(h.fixture.muse->console) << "closing the sheet writes the flag back";
    EXPECT_FALSE(h.find("museLabSheet"));
    EXPECT_EQ(ran, 1);
    h.update();
    EXPECT_EQ(ran, 1);
}

TEST(MainWindowLabSheet, SettingTheFlagThroughTheModelRedrawsTheWindow)
{
    SlotMarkersWindow h(nullptr, withLabStandIn());
    int announcements = 0;
    const auto counting = h.model->willChange.subscribe([&] { ++announcements; });
    h.model->setShowConsole(true);
    EXPECT_EQ(announcements, 1);
    EXPECT_TRUE(h.find("museLabSheet"));
    h.model->setShowConsole(true);
    EXPECT_EQ(announcements, 1) << "no change, no announcement";
    h.model->setShowConsole(false);
    EXPECT_FALSE(h.find("museLabSheet"));
}

} // namespace
