// The tools panel in the program as assembled for the user: opened from the header's tools button, driven by
// clicks and keys, closed every way there is.
#include "ToolsHarness.hpp"

#include "velmora/collection/CollectionController.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/tools/ShellToolsPanel.hpp"

#include <gtest/gtest.h>

using tools_test::ToolsHarness;

namespace {

// Runs the assembled program and works its tools panel with pointer and keys, checking what
// appears on screen alongside the model and dashboard state behind it. Tests open the panel
// through the harness, find tiles by their Chinese text or by identifier, and act on them as a
// user would. Two kinds of state are told apart throughout: what belongs to one opening, such as
// page and folding, is dropped on closing, while switches in the model outlast it. Entries that
// lead elsewhere must close the panel before their target shows.
TEST(ToolsPanel, SitsAtTheFrameOfItsSpaceAndTheMineSectionFollowsTheCompactWindow)
{
    struct Case {
        kit::Size window;
        kit::Rect frame;
        bool compact;
    };
    // The panel is 344 wide and ends 16 from the right edge: 1000 - 16 - 344 = 640. Compact begins
    // below 820 in width or below 560 in height, so 819 and 559 are compact while 820 by 560 is
    // not. The top is at 66 when compact and 82 otherwise.
    for (const Case& c :
         {Case{{1000, 700}, {640, 82, 344, 440}, false}, Case{{800, 700}, {440, 66, 344, 440}, true},
          Case{{819, 900}, {459, 66, 344, 440}, true}, Case{{1000, 559}, {640, 66, 344, 477}, true},
          Case{{820, 560}, {460, 82, 344, 440}, false}}) {
        ToolsHarness h;
        h.resize(c.window);
        h.openTools();
        ASSERT_TRUE(h.panelOpen()) << c.window.width << "×" << c.window.height;
        const kit::Rect frame = h.need("toolsPanel").frame;
        EXPECT_NEAR(frame.x, c.frame.x, 0.5) << c.window.width << "×" << c.window.height;
        EXPECT_NEAR(frame.y, c.frame.y, 0.5);
        EXPECT_NEAR(frame.width, c.frame.width, 0.5);
        // Height is capped at 440: the 559-high window has room for 559 - 66 - 16 = 477, and the
        // cap still gives 440.
        EXPECT_NEAR(frame.height, std::min(c.frame.height, 440.0), 0.5);
        EXPECT_EQ(h.hasText("足迹"), c.compact) << c.window.width << "×" << c.window.height;
        EXPECT_EQ(h.hasText("回顾"), c.compact);
    }
}

TEST(ToolsPanel, EveryOpeningStartsOnTheLauncherFoldedWithoutInformation)
{
    ToolsHarness h;
    h.model().developerToolsVisible = true;
    h.openTools();
    // The footer can lie below the visible part of the page, so it is scrolled into sight first
    // and looked up again after each scroll.
    h.click(h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
    ASSERT_TRUE(h.hasText("极光调色台")) << "the footer unfolds";
    h.clickText("生命");
    ASSERT_TRUE(h.hasText("这片海的生命"));
    h.click(h.needText("说明"));
    ASSERT_TRUE(h.find("toolsInfoPage"));
    // Closes with three things left changed: footer unfolded, life page chosen, information open.
    // The next opening must have reset all of them.
    h.click(h.need("closeToolsPanel"));
    EXPECT_FALSE(h.panelOpen());
    h.openTools();
    EXPECT_TRUE(h.find("toolsLauncher")) << "the launcher again";
    EXPECT_FALSE(h.find("toolsInfoPage"));
    EXPECT_FALSE(h.hasText("极光调色台")) << "the footer folded again";
}

TEST(ToolsPanel, EscapeLeavesTheInformationPageThenClosesAndTheToolsButtonTakesTheKeyboard)
{
    ToolsHarness h;
    h.openTools();
    h.clickText("生命");
    h.click(h.needText("说明"));
    ASSERT_TRUE(h.find("toolsInfoPage"));
    EXPECT_NE(h.need("toolsInfoPage").text.find("七座岛的地形不会改变"), std::string::npos);
    h.escape();
    EXPECT_TRUE(h.panelOpen());
    EXPECT_FALSE(h.find("toolsInfoPage")) << "the first Escape leaves the information page";
    EXPECT_TRUE(h.hasText("这片海的生命")) << "on the page it covered";
    // From the life page a single Escape closes the whole panel; it doesn't step back to the
    // launcher first.
    h.escape();
    EXPECT_FALSE(h.panelOpen());
    EXPECT_TRUE(h.program->mainWindow().dashboard().state().toolsButtonFocused);
}

TEST(ToolsPanel, ClosesOnItsButtonAndOnTheDimmedSurface)
{
    ToolsHarness h;
    h.openTools();
    h.click(h.need("closeToolsPanel"));
    EXPECT_FALSE(h.panelOpen());
    h.openTools();
    const kit::Rect panel = h.need("toolsPanel").frame;
    // Left of the panel and below it, so the press lands on the surface around it.
    const kit::Point outside{panel.x - 40, panel.maxY() + 40};
    h.host().pointerPressed(outside);
    h.host().pointerReleased(outside);
    EXPECT_FALSE(h.panelOpen());
}

TEST(ToolsPanel, AnAltPressRevealsTheDeveloperRowsForTheRestOfTheLaunch)
{
    ToolsHarness h;
    h.openTools();
    EXPECT_FALSE(h.find("developerToolsFooter")) << "no developer rows, no footer";
    h.click(h.need("closeToolsPanel"));
    // The modifier is recorded for this click alone and cleared afterwards, so the later plain
    // press really is plain.
    h.clickHolding(h.need("moreTools"), kit::Modifiers{.option = true});
    EXPECT_TRUE(h.panelOpen());
    // Revealing sets a flag for this launch, separate from the lasting switch, which stays false.
    EXPECT_TRUE(h.model().developerToolsRevealedThisLaunch.get());
    EXPECT_FALSE(h.model().developerToolsVisible.get()) << "nothing is stored";
    h.click(h.need("closeToolsPanel"));
    h.openTools(); // a plain press keeps what was revealed
    ASSERT_TRUE(h.find("developerToolsFooter"));
    EXPECT_FALSE(h.hasText("世界陈列 · 50 项资产")) << "folded";
    h.click(h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
    EXPECT_TRUE(h.hasText("世界陈列 · 50 项资产"));
    h.click(h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
    EXPECT_FALSE(h.hasText("世界陈列 · 50 项资产"));
}

TEST(ToolsPanel, TilesFollowTheModelWithoutClosing)
{
    ToolsHarness h;
    h.openTools();
    // The click below toggles, so it only proves switching on if the sound starts off.
    ASSERT_FALSE(h.model().soundEnabled.get());
    EXPECT_EQ(h.needText("海浪声").hint, "打开海浪声");
    h.clickText("海浪声");
    EXPECT_TRUE(h.panelOpen());
    EXPECT_TRUE(h.model().soundEnabled.get());
    EXPECT_EQ(h.needText("海浪声").hint, "关闭海浪声");
    // Set on the model directly, with no click. needText updates the window before it looks, so
    // the tile read next already reflects the change.
    h.model().soundEnabled = false; // from elsewhere: the tile follows
    EXPECT_EQ(h.needText("海浪声").value, "关");

    h.clickText("视角");
    EXPECT_TRUE(h.panelOpen());
    EXPECT_TRUE(h.program->mainWindow().dashboard().state().cameraPinned);
    EXPECT_EQ(h.needText("视角").hint, "收起镜头控件");
}

TEST(ToolsPanel, TheInstrumentTurnsTheSoundOnButNeverOff)
{
    ToolsHarness h;
    h.openTools();
    EXPECT_FALSE(h.find("toolsLauncherHint"));
    h.clickText("演奏");
    EXPECT_TRUE(h.panelOpen());
    EXPECT_TRUE(h.model().worldInstrumentEnabled.get());
    EXPECT_TRUE(h.model().soundEnabled.get()) << "on brings the sound";
    EXPECT_EQ(h.needText("演奏").value, "开");
    EXPECT_TRUE(h.find("toolsLauncherHint")) << "the hint while the instrument is on";
    // The sound was brought on by the first press, yet the second takes back only the instrument.
    h.clickText("演奏");
    EXPECT_FALSE(h.model().worldInstrumentEnabled.get());
    EXPECT_TRUE(h.model().soundEnabled.get()) << "off leaves the sound";
    EXPECT_FALSE(h.find("toolsLauncherHint"));
}

TEST(ToolsPanel, EntriesThatLeaveClosePanelFirst)
{
    ToolsHarness h("zh_CN.UTF-8", [](velmora::SorelleServices& s) { s.postLater = {}; });
    // The footprints and review tiles exist only in a compact window, which 800 wide gives.
    h.resize({800, 700});
    struct Case {
        const char* tile;
        std::function<bool(ToolsHarness&)> acted;
    };
    const std::vector<Case> cases{
        {"足迹", [](ToolsHarness& t) { return t.model().showFootprints.get(); }},
        {"回顾", [](ToolsHarness& t) { return t.model().showReview.get(); }},
        {"实验室", [](ToolsHarness& t) { return t.model().showLab.get(); }},
    };
    for (const auto& c : cases) {
        // Clears what the earlier rounds switched on, so a case can't pass on a leftover flag. The
        // lab needs no reset because it comes last.
        h.model().showFootprints = false;
        h.model().showReview = false;
        h.update();
        h.openTools();
        h.clickText(c.tile);
        EXPECT_FALSE(h.program->mainWindow().dashboard().state().toolsOpen) << c.tile;
        EXPECT_TRUE(c.acted(h)) << c.tile;
    }
}

TEST(ToolsPanel, TheCollectionOpensOnTheNextTurnAfterTheClose)
{
    // Declared before the harness because the hook refers to it: it is destroyed after the program
    // that may still post to it.
    std::vector<std::function<void()>> posted;
    ToolsHarness h("zh_CN.UTF-8", [&posted](velmora::SorelleServices& s) {
        s.postLater = [&posted](std::function<void()> job) { posted.push_back(std::move(job)); };
    });
    h.openTools();
    // Drops whatever opening the panel posted, so that the single job counted below comes from the
    // tile.
    posted.clear();
    const auto tile = h.needText("藏品");
    h.host().pointerMoved(tile.frame.center());
    h.host().pointerPressed(tile.frame.center());
    h.host().pointerReleased(tile.frame.center());
    EXPECT_FALSE(h.program->mainWindow().dashboard().state().toolsOpen) << "closed at once";
    EXPECT_FALSE(h.program->collection().isOpen.get()) << "not yet";
    ASSERT_EQ(posted.size(), 1u);
    // Running the job by hand stands for the next turn, and only then does the collection open.
    posted.front()();
    EXPECT_TRUE(h.program->collection().isOpen.get());
}

TEST(ToolsPanel, TheLifeInformationGainsTheVolcanoSentenceOnlyWithTheVolcano)
{
    // No program runs in this test, so the language is set here for the static text function.
    kit_harness::Language zh("zh_CN.UTF-8", velmora::L10n::catalog());
    EXPECT_EQ(velmora::ShellToolsPanel::lifeInformation(false).find("火山"), std::string::npos);
    const std::string with = velmora::ShellToolsPanel::lifeInformation(true);
    // The full stop and blank line are part of the search, so the sentence must start a paragraph
    // of its own after finished text.
    EXPECT_NE(with.find("。\n\n远处那座高岛"), std::string::npos);
}

TEST(ToolsPanel, TheToolsButtonTooltipNamesAlt)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        ToolsHarness h(lang);
        const std::string help = h.need("moreTools").help;
        EXPECT_NE(help.find("Alt"), std::string::npos) << help;
        EXPECT_EQ(help.find("⌥"), std::string::npos) << help;
    }
}

} // namespace
