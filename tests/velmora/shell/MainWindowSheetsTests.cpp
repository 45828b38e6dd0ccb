// The main window presents the round sheets from the model's flags, measured to their content: a round
// started from the idle panel's button through the intent sheet, a rest from the rest start sheet, and
// a round closed in the wrap-up sheet, all by pointer and key events.
#include "SlotMarkersWindow.hpp"
#include "velmora/menubar/MenuBarControllerPreviewLight.hpp"
#include "velmora/menubar/MenuBarLightController.hpp"
#include "velmora/sheets/RoundSheetFixture.hpp"

#include <gtest/gtest.h>

using namespace velmora;
using shell_test::SlotMarkersWindow;
using tessavin::SessionPhase;

namespace {

// No marker at all: the window fills its places with the real panels and sheets, and the settings sheet
// plays its preview on the light the test hands in.
struct SheetWindow : SlotMarkersWindow {
    explicit SheetWindow(std::shared_ptr<MenuBarPreviewLight> light = nullptr)
        : SlotMarkersWindow(nullptr, DashboardSlots{}, std::move(light))
    {
    }

    void clickId(const std::string& id)
    {
        const auto view = find(id);
        ASSERT_TRUE(view) << id;
        host().pointerMoved(view->frame.center());
        click(view->frame.center());
    }
    SessionPhase phase() { return model->snapshot.get().phase; }
    std::optional<kit::ViewInfo> sheet() { return find("fitsShellWindow"); }
};

TEST(MainWindowSheets, TheIdlePanelsButtonOpensTheIntentSheetAndItStartsTheRound)
{
    SheetWindow w;
    w.resize({1360, 860});
    w.model->mutableEngine().addTask("写周报", w.fixture.clock->now());
    w.model->changed();
    w.clickId("shellStatusLine");
    w.clickId("startSession");
    ASSERT_TRUE(w.model->showIntent.get());
    const auto content = w.find("intentSheet");
    const auto sheet = w.sheet();
    ASSERT_TRUE(content && sheet) << "the intent sheet shows";
    EXPECT_EQ(sheets_test::fieldValue(w.host(), "intentTitle"), "写周报")
        << "filled from today's first open task";
    // Measured to its content: its designed width, and the height it really takes, not the guess.
    EXPECT_NEAR(sheet->frame.width, 554, 0.5);
    EXPECT_NEAR(sheet->frame.height, content->frame.height, 0.5);

    // Typed at the end of the title; Return starts the round and the model closes the sheet.
    w.click(sheets_test::field(w.host(), "intentTitle").frame.center());
    w.host().keyPressed(kit::KeyEvent(kit::Key::end));
    w.host().insertText("吧");
    EXPECT_EQ(sheets_test::fieldValue(w.host(), "intentTitle"), "写周报吧");
    w.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    w.update();
    EXPECT_EQ(w.phase(), SessionPhase::working);
    EXPECT_EQ(w.model->snapshot.get().intention, "写周报吧");
    EXPECT_FALSE(w.model->showIntent.get());
    EXPECT_FALSE(w.find("intentSheet"));
}

// The settings sheet the window presents plays its light preview on the light the program hands in.
TEST(MainWindowSheets, TheSettingsSheetsPreviewPlaysOnTheLightHandedToTheWindow)
{
    MenuBarLightController::Environment environment;
    environment.uptime = [] { return 0.0; };
    environment.schedule = [](double, bool, std::function<void()>) { return 1L; };
    environment.cancel = [](long) {};
    MenuBarLightController light(environment);
    SheetWindow w(std::make_shared<MenuBarControllerPreviewLight>(light));
    light.bind(*w.model);
    w.resize({1360, 860});
    w.model->showSettings = true;
    auto button = w.find("previewMenuBarLight");
    const auto scroll = w.find("settingsScroll");
    ASSERT_TRUE(button && scroll);
    for (int i = 0; i < 60 && button->frame.y + button->frame.height > scroll->frame.y + scroll->frame.height;
         ++i) {
        w.host().scrolled(scroll->frame.center(), 0, 60);
        button = w.find("previewMenuBarLight");
    }
    EXPECT_FALSE(light.isActive.get());
    w.clickId("previewMenuBarLight");
    EXPECT_TRUE(light.isActive.get()) << "the click reached the tray's light";
}

TEST(MainWindowSheets, TheReadOnlyNoticeShowsAlongTheTop)
{
    SheetWindow w;
    w.resize({1360, 860});
    EXPECT_FALSE(w.find("readOnlyNotice"));
    w.model->recordReadOnly = true;
    const auto notice = w.find("readOnlyNotice");
    ASSERT_TRUE(notice);
    EXPECT_LT(notice->frame.y, 100);
    EXPECT_NEAR(notice->frame.midX(), 680, 1);
}

TEST(MainWindowSheets, ALowWindowScrollsTheSheetAndTheCloseButtonCancels)
{
    SheetWindow w;
    w.resize({700, 500});
    w.model->openIntention(std::nullopt, 25.0, std::nullopt);
    const auto sheet = w.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->frame.height, 500 - 28, 0.5) << "lower than the sheet: the window's height less 28";
    EXPECT_NEAR(sheet->frame.width, 554, 0.5);
    kit::ViewQuery close = kit::ViewQuery::byText("关闭");
    close.role = kit::Role::button;
    w.update();
    const auto button = w.host().find(close);
    ASSERT_TRUE(button);
    w.click(button->frame.center());
    EXPECT_FALSE(w.model->showIntent.get());
    EXPECT_EQ(w.model->intentMinutes.get(), std::nullopt) << "the model forgets what opened the sheet";
    EXPECT_FALSE(w.sheet());
}

TEST(MainWindowSheets, TheRestStartSheetShowsFromTheIdlePanel)
{
    SheetWindow w;
    w.resize({1360, 860});
    w.clickId("shellStatusLine");
    w.clickId("startRecovery");
    ASSERT_TRUE(w.model->showRecovery.get());
    ASSERT_TRUE(w.find("confirmRecovery"));
    w.clickId("confirmRecovery");
    EXPECT_EQ(w.phase(), SessionPhase::resting);
    EXPECT_FALSE(w.model->showRecovery.get());
    EXPECT_FALSE(w.sheet());
}

TEST(MainWindowSheets, TheWrapUpSheetShowsFromItsFlagAndBeginsTheRest)
{
    SheetWindow round;
    round.resize({1360, 860});
    round.model->start("写周报", "", "", 25, std::nullopt);
    round.model->showWrapUp = true;
    ASSERT_TRUE(round.find("confirmWrapUp"));
    const auto sheet = round.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_NEAR(sheet->frame.width, 580, 0.5);
    round.clickId("achievedYes");
    round.clickId("confirmWrapUp");
    EXPECT_EQ(round.phase(), SessionPhase::resting);
    EXPECT_FALSE(round.model->showWrapUp.get());
    EXPECT_EQ(round.model->snapshot.get().workSessions.back().minimumAchieved, std::optional<bool>(true));
}

} // namespace
