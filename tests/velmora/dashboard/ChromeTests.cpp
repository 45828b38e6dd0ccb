// The bottom bar, the header, the world caption, the camera controls and the breathing mark, driven
// through the pointer over a real model with manual clocks.
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/dashboard/BottomBar.hpp"
#include "velmora/dashboard/BreathingMark.hpp"
#include "velmora/dashboard/CameraControls.hpp"
#include "velmora/dashboard/DashboardStage.hpp"
#include "velmora/dashboard/HeaderBar.hpp"
#include "velmora/viewkit/ShortcutHint.hpp"
#include "velmora/dashboard/WorkProgress.hpp"
#include "velmora/dashboard/WorldCaption.hpp"

#include <gtest/gtest.h>

namespace {

using dashboard_test::PanelStage;
using kit::ViewQuery;
using tessavin::SessionPhase;
using velmora::BottomBar;
using velmora::BottomBarChrome;

// The stage is drawn at `size` while the inputs carry the same width with a height of 860, so the
// bar's width rules see a full window and not a strip 120 high. The closure shares ownership of
// `chrome` but refers to `s`, which must outlive the view.
void showBar(PanelStage& s, std::shared_ptr<BottomBarChrome> chrome, kit::Size size = {1360, 120})
{
    s.inputs.windowSize = {size.width, 860};
    s.show([&s, chrome] { return BottomBar{s.context, s.inputs, *chrome, "专注保护中"}; }, size);
}

TEST(BottomBar, TheFirstLeadingElementThatHoldsWins)
{
    struct Case {
        bool storageError, statusLine, workLine, sessionPanel;
        BottomBar::Leading shown;
    };
    using L = BottomBar::Leading;
    // Every row drops the flag that won in the row before and keeps the ones below it, so the
    // expected order reads downwards: storage warning, status line, work line, compact pill,
    // nothing.
    const std::vector<Case> cases{
        {true, true, true, true, L::storageWarning}, {false, true, true, true, L::statusLine},
        {false, false, true, true, L::workLine},     {false, false, false, true, L::compactPill},
        {false, false, false, false, L::nothing},
    };
    for (const auto& c : cases) {
        PanelStage s;
        s.startRound();
        if (c.storageError) {
            s.model->storageError = std::string("磁盘已满");
        }
        // The chrome is filled by position with plain bools, so swapping two fields would still
        // compile and quietly change the cases. The first three pick the leading element, the
        // fifth goes with the camera controls and the sixth with the timer text.
        auto chrome = std::make_shared<BottomBarChrome>(
            BottomBarChrome{c.statusLine, c.workLine, c.sessionPanel, false, true, true});
        showBar(s, chrome);
        // A second bar over the same context, inputs and chrome lets `leading()` be asked
        // directly; the checks after it confirm that the drawn bar made the same choice.
        const BottomBar bar{s.context, s.inputs, *chrome, {}};
        EXPECT_EQ(bar.leading(), c.shown);
        EXPECT_EQ(s.shows("记录尚未保存"), c.shown == L::storageWarning);
        EXPECT_EQ(s.hasId("shellStatusLine"), c.shown == L::statusLine);
        EXPECT_EQ(s.hasId("shellWorkLine"), c.shown == L::workLine);
        // The round's sentence stands in the status line as well as in the compact pill, so its
        // presence alone does not tell the two apart; `leading()` and the identifier checks do.
        EXPECT_EQ(s.shows("做一件重要的事"), c.shown == L::compactPill || c.shown == L::statusLine);
        EXPECT_TRUE(s.hasId("dazirFarView")) << "the camera controls follow the chrome alone";
        if (c.shown == L::storageWarning) {
            s.clickText("记录尚未保存");
            EXPECT_TRUE(s.inputs.showStorageAlert.get());
        }
    }
}

TEST(BottomBar, TheStatusLineShowsTheNextStepOnlyInAWideWindowAndExpands)
{
    // The two widths sit on either side of the bound: at 819 the next step is left out, at 820 it
    // is already shown.
    for (const double width : {819.0, 820.0}) {
        PanelStage s;
        s.model->mutableEngine().setNextStep("写提纲");
        s.model->changed();
        auto chrome =
            std::make_shared<BottomBarChrome>(BottomBarChrome{true, false, false, true, true, false});
        showBar(s, chrome, {width, 120});
        EXPECT_EQ(s.shows("留给下次：写提纲"), width >= 820) << width;
        EXPECT_TRUE(s.shows("开始今天的一件事"));
        const auto pill = s.find(ViewQuery::byIdentifier("shellStatusLine"));
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->help, "展开今天的面板");
        // Clicking the pill sets `expanded`, but the chrome was handed in fixed and does not
        // follow it, so the status line stays on the stage and its start button can still be
        // clicked next.
        s.clickAt(*pill);
        EXPECT_TRUE(s.inputs.expanded.get());
        s.clickId("ambientStart");
        EXPECT_TRUE(s.model->showIntent.get());
        // Starting from the bar asks for the intent without choosing a length, hence no minutes
        // rather than some default number.
        EXPECT_EQ(s.model->intentMinutes.get(), std::nullopt);
    }
    // Once the day has ended the bar offers another short stretch in place of the day's first
    // thing.
    PanelStage ended;
    ended.model->endDay();
    ended.model->showReview = false;
    showBar(ended, std::make_shared<BottomBarChrome>(BottomBarChrome{true, false, false, true, true, false}));
    EXPECT_TRUE(ended.shows("再开始一小段"));
}

TEST(BottomBar, TheWorkLineReadsTheRoundAndHidesItsTimeWithTheChrome)
{
    // The two passes differ in the sixth chrome flag alone. Without it the time must go from both
    // the drawn text and the line's accessible value, while the label keeps the round's title.
    for (const bool timerText : {true, false}) {
        PanelStage s;
        s.startRound("写报告", "", "", 25);
        auto chrome =
            std::make_shared<BottomBarChrome>(BottomBarChrome{false, true, true, false, false, timerText});
        showBar(s, chrome);
        const auto line = s.find(ViewQuery::byIdentifier("shellWorkLine"));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->label, "写报告");
        // The round has just begun and the clock is moved by hand, so the remaining time is
        // exactly the 25 minutes it was started with.
        EXPECT_EQ(line->value, timerText ? "还剩 25:00" : "");
        EXPECT_EQ(s.shows("25:00"), timerText);
        EXPECT_FALSE(s.hasId("dazirFarView"));
        s.clickAt(*line);
        EXPECT_TRUE(s.inputs.expanded.get());
    }
}

TEST(WorkProgress, FollowsTheEngineRemainingTimeAcrossAWallClockJump)
{
    PanelStage s;
    s.startRound("写报告", "", "", 25);
    // Chrome and text stay empty because this bar is not drawn. It is asked for its progress
    // before and after the clock changes, so it has to read the model afresh on each call.
    const BottomBar bar{s.context, s.inputs, {}, {}};
    s.fixture.clock->advance(150);
    s.model->tick();
    // 150 seconds of a 25 minute round is 150 / 1500 = 0.1.
    EXPECT_NEAR(bar.workProgress(), 0.1, 1e-9);

    // The wall clock is set an hour ahead while the uptime runs on: the time still reads 22:30, and so
    // does the bar (a wall-clock bar would read full).
    s.fixture.clock->setNow(s.fixture.clock->now().addingTimeInterval(3600));
    s.model->tick();
    // The jump of an hour is longer than the whole round, so a round timed by the wall clock would
    // have run out here. Uptime has still counted 150 seconds, which leaves 1350, or 22:30.
    ASSERT_EQ(s.record().phase, SessionPhase::working);
    EXPECT_EQ(s.model->remainingText(), "22:30");
    EXPECT_NEAR(bar.workProgress(), 0.1, 1e-9);

    tessavin::SessionSnapshot record;
    record.phaseDuration = 100;
    // With 40 of 100 seconds left the formula would give 0.6, yet a record without a timer has no
    // progress to show.
    EXPECT_EQ(velmora::WorkProgress::fraction(record, 40), 0) << "no timer";
    record.timer = tessavin::SessionTimer{};
    // The fraction is 1 - remaining / 100, held between 0 and 1: 40 gives 0.6, 150 would give -0.5
    // and becomes 0, -20 would give 1.2 and becomes 1. A missing or NaN remaining time counts as
    // no progress.
    const std::vector<std::pair<std::optional<double>, double>> table{
        {40, 0.6}, {100, 0}, {150, 0}, {0, 1}, {-20, 1}, {std::nullopt, 0}, {std::nan(""), 0}};
    for (const auto& [remaining, expected] : table) {
        EXPECT_DOUBLE_EQ(velmora::WorkProgress::fraction(record, remaining), expected);
    }
    // A phase of no length must give 0 and not the result of dividing zero by zero.
    record.phaseDuration = 0;
    EXPECT_EQ(velmora::WorkProgress::fraction(record, 0), 0);
}

TEST(CameraControls, PresetsResetAndHelpWriteTheirValuesInOrder)
{
    PanelStage s;
    s.show([&s] { return velmora::CameraControls{s.context, s.inputs}; }, {520, 80});
    // Both watchers write into one list, which is what makes the order between two separate
    // signals visible. The subscriptions are kept in locals so that they last through the clicks.
    std::vector<std::string> writes;
    auto zoomWatch =
        s.model->zoom.subscribe([&](double z) { writes.push_back("zoom " + std::to_string(z)); });
    auto tokenWatch = s.model->cameraResetToken.subscribe(
        [&](std::int64_t t) { writes.push_back("reset " + std::to_string(t)); });

    s.clickId("dazirWaterView");
    // The comparison is exact: this is the float 0.86 widened to a double, and a plain 0.86 would
    // not equal it.
    EXPECT_EQ(s.model->zoom.get(), 0.8600000143051147);
    s.clickId("dazirIslandView");
    EXPECT_EQ(s.model->zoom.get(), 0.55);
    s.clickId("dazirFarView");
    s.clickId("dazirFarView");
    EXPECT_EQ(s.model->zoom.get(), 0);
    EXPECT_EQ(s.inputs.cameraOverviewToken.get(), 2) << "the overview is asked for even at zoom 0";

    writes.clear();
    s.clickId("dazirReserView");
    // The zoom was already 0 after the far view, and its watcher still hears the reset write 0
    // again. The six decimals come from `std::to_string`.
    EXPECT_EQ(writes, (std::vector<std::string>{"reset 1", "zoom 0.000000"}))
        << "the token changes before the zoom";
    const auto reset = s.find(ViewQuery::byIdentifier("dazirReserView"));
    EXPECT_EQ(reset->help, "复位视角 · Ctrl+0");
    EXPECT_EQ(reset->label, "复位视角");

    s.clickId("dazirCameraHelp");
    EXPECT_TRUE(s.inputs.showCameraHelp.get());
    s.clickId("dazirCameraHelp");
    EXPECT_FALSE(s.inputs.showCameraHelp.get());

    const auto slider = s.find(ViewQuery::byRole(kit::Role::slider));
    ASSERT_TRUE(slider);
    s.clickAt(*slider);
    EXPECT_GT(s.model->zoom.get(), 0.2);
    // Both drags begin at the slider's centre and end 20 beyond its frame. The slider has to keep
    // following the pressed pointer outside itself and stop at exactly 0 or 1.
    for (const auto& [x, end] :
         std::vector<std::pair<double, double>>{{slider->frame.x - 20, 0}, {slider->frame.maxX() + 20, 1}}) {
        const kit::Point from = slider->frame.center();
        s.host().pointerPressed(from);
        s.host().pointerMoved({x, from.y});
        s.host().pointerReleased({x, from.y});
        EXPECT_EQ(s.model->zoom.get(), end);
    }
}

// The header bar, the shell's side button and the camera help all spell keys through this one function,
// so a shortcut reads the same everywhere: modifiers spelled out in the desktop's order (Ctrl, Alt, Shift)
// whatever order the glyphs come in, and a lone Option or Control key named too.
TEST(ShortcutHint, MacKeysBecomeLinuxKeysInTheDesktopsOrder)
{
    // Command and Control both turn into Ctrl, text around the keys is kept, and keys without a
    // modifier, such as R and Home, pass through unchanged. The last two rows hold no glyph at all
    // and must come back as they were.
    const struct {
        const char* mac;
        const char* shown;
    } cases[] = {
        {"只看世界 · ⇧⌘H", "只看世界 · Ctrl+Shift+H"},
        {"显示界面 · ⇧⌘H", "显示界面 · Ctrl+Shift+H"},
        {"Show interface · ⇧⌘H", "Show interface · Ctrl+Shift+H"},
        {"复位视角 · ⌘0", "复位视角 · Ctrl+0"},
        {"⌘0 · R · Home", "Ctrl+0 · R · Home"},
        {"Reset view · ⌥⌘R", "Reset view · Ctrl+Alt+R"},
        {"⌘⌥R", "Ctrl+Alt+R"},
        {"⌘⇧H", "Ctrl+Shift+H"},
        {"⇧⌥⌘Z", "Ctrl+Alt+Shift+Z"},
        {"⌥X", "Alt+X"},
        {"⌃⇧Tab", "Ctrl+Shift+Tab"},
        {"设置", "设置"},
        {"no keys", "no keys"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(velmora::ShortcutHint::linuxKeys(c.mac), c.shown) << c.mac;
    }
}

TEST(HeaderBar, CompactWindowsKeepOnlyTheMarkAndTheIconButtons)
{
    // The second size misses the width bound by one and the third misses the height bound by one,
    // so either shortfall alone must make the header compact.
    for (const kit::Size size : {kit::Size{1360, 860}, kit::Size{819, 860}, kit::Size{1360, 559}}) {
        PanelStage s;
        s.inputs.windowSize = size;
        std::vector<bool> marks;
        s.show(
            [&s, &marks] {
                velmora::HeaderBar bar{s.context, s.inputs};
                // A text stands in for the planet and records the flag it is built with, so the
                // test can find the mark by its words and read whether it was asked to animate.
                bar.planetMark = [&marks](bool animates) {
                    marks.push_back(animates);
                    return kit::Text("planet");
                };
                return bar;
            },
            {size.width, 80});
        const bool wide = size.width >= 820 && size.height >= 560;
        EXPECT_EQ(s.shows("Sorelle"), wide) << size.width << "×" << size.height;
        EXPECT_EQ(s.shows("03/01"), wide);
        EXPECT_EQ(s.shows("生活足迹"), wide);
        EXPECT_EQ(s.shows("今日回顾"), wide);
        EXPECT_TRUE(s.shows("planet"));
        EXPECT_EQ(marks.back(), true);
        EXPECT_EQ(s.find(ViewQuery::byText("只看世界 · Ctrl+Shift+H"))->help, "只看世界 · Ctrl+Shift+H");

        EXPECT_FALSE(s.hasId("collapseShellPanel"));
        s.inputs.expanded.set(true);
        s.refresh();
        s.clickId("collapseShellPanel");
        EXPECT_FALSE(s.inputs.expanded.get());
        EXPECT_FALSE(s.hasId("collapseShellPanel")) << "the button goes with the expanded panel";

        s.clickText("设置");
        EXPECT_TRUE(s.model->showSettings.get());
        s.clickText("只看世界 · Ctrl+Shift+H");
        EXPECT_TRUE(s.model->hideInterface.get());
        if (wide) {
            s.clickText("生活足迹");
            EXPECT_TRUE(s.model->showFootprints.get());
        }
    }
}

// Each reason for stillness is undone before the next is set, so every failed animation check
// rests on a single cause: the model's own setting, the system's setting, or a window out of
// sight.
TEST(HeaderBar, ThePlanetMovesOnlyWhenNothingAsksForStillness)
{
    PanelStage s;
    velmora::HeaderBar bar{s.context, s.inputs};
    EXPECT_TRUE(bar.planetAnimates());
    s.model->reducedMotion = true;
    EXPECT_FALSE(bar.planetAnimates());
    s.model->reducedMotion = false;
    bar.inputs.systemReduceMotion = true;
    EXPECT_FALSE(bar.planetAnimates());
    bar.inputs.systemReduceMotion = false;
    s.model->isWindowVisible = false;
    EXPECT_FALSE(bar.planetAnimates());
}

TEST(WorldCaption, StagesChangeAtTheirBoundsAndPreviewsSaySo)
{
    // A bound belongs to the stage it opens: 0.1799 is still the first stage and 0.18 the second,
    // 0.5499 the second and 0.55 the third.
    const std::vector<std::pair<double, std::string>> table{
        {0, "初来 · 漂流之海"},      {0.1799, "初来 · 漂流之海"},     {0.18, "微光 · 潮汐之间"},
        {0.5499, "微光 · 潮汐之间"}, {0.55, "生长 · 一片有回声的海"}, {1, "生长 · 一片有回声的海"}};
    for (const auto& [richness, caption] : table) {
        EXPECT_EQ(velmora::WorldCaption::stage(richness), caption) << richness;
    }
    PanelStage s("en");
    s.show([&s] { return velmora::WorldCaption{s.model}; }, {320, 80});
    // `stage` gives the Chinese wording, which serves as the key for the translation, so the
    // expected English is resolved from the model's current richness instead of being written out.
    EXPECT_TRUE(s.shows(velmora::L10n::resolveStatus(velmora::WorldCaption::stage(s.model->richness()), 0)))
        << s.model->richness() << " " << ::testing::PrintToString(s.texts());
    EXPECT_EQ(velmora::L10n::resolveStatus("微光 · 潮汐之间", 0), "Glimmer · Between the tides");
    const std::string previewing = velmora::L10n::text("正在预览，不计入记录");
    // Without this check a missing translation would fall back unnoticed, and the two checks below
    // would pass on the Chinese words.
    EXPECT_NE(previewing, "正在预览，不计入记录");
    EXPECT_FALSE(s.shows(previewing));
    s.model->previewEvolution = true;
    EXPECT_TRUE(s.shows(previewing));
}

// Whether anything is drawn at a point of the mark beyond the ink ground.
bool lit(kit::Image& image, double x, double y)
{
    // The differences of the three channels are added up as absolute values, so a point darker
    // than the ink counts as drawn just as a lighter one does; 0.03 leaves room for rounding.
    const kit::Color c = image.pixelAt(x, y);
    const kit::Color ink = velmora::DazirTheme::ink();
    return std::abs(c.red - ink.red) + std::abs(c.green - ink.green) + std::abs(c.blue - ink.blue) > 0.03;
}

TEST(BreathingMark, BreathesOutFirstInAtFourSecondsAndStaysStillWhenAsked)
{
    using velmora::BreathingMark;
    const auto zh = dashboard_test::language("zh");
    // The second scale is the ring's. It climbs from 0.85 to 1.2 in four seconds and is back at
    // eight, so 12 seconds must match 4. With motion reduced both scales are 1, whatever the time.
    EXPECT_EQ(BreathingMark::scalesAt(0, false), (BreathingMark::Scales{0.85, 0.85}));
    EXPECT_EQ(BreathingMark::scalesAt(4, false), (BreathingMark::Scales{1.1, 1.2}));
    EXPECT_NEAR(BreathingMark::scalesAt(8, false).ring, 0.85, 1e-12);
    EXPECT_NEAR(BreathingMark::scalesAt(12, false).ring, 1.2, 1e-12);
    EXPECT_LT(BreathingMark::scalesAt(2, false).ring, BreathingMark::scalesAt(3, false).ring);
    EXPECT_EQ(BreathingMark::scalesAt(3, true), (BreathingMark::Scales{1, 1}));

    const double centre = BreathingMark::side / 2;
    // The inner ring's stroke stands out from the disc just inside it.
    const auto ringAt = [&](kit_harness::Stage& stage, double scale) {
        const auto image = stage.render(2);
        // The stroke is sampled at radius 29 times the scale and compared with a point 3 further
        // in: for 0.85 that is 24.65 against 21.65. Green and blue must stand out together by more
        // than 0.04.
        const kit::Color on = image->pixelAt(centre + 29 * scale, centre);
        const kit::Color inside = image->pixelAt(centre + 29 * scale - 3, centre);
        return on.green + on.blue - inside.green - inside.blue > 0.04;
    };
    kit_harness::Stage moving([] { return kit::View(BreathingMark{false}); }, {118, 118});
    EXPECT_TRUE(ringAt(moving, 0.85)) << "the first frame is breathed out";
    // The probe must also miss where the ring is not, or a hit at 0.85 would prove nothing.
    EXPECT_FALSE(ringAt(moving, 1));
    EXPECT_TRUE(moving.keepsAnimating());
    moving.clock += 4;
    EXPECT_TRUE(ringAt(moving, 1.2)) << "breathed in after four seconds";
    moving.clock += 4;
    EXPECT_TRUE(ringAt(moving, 0.85)) << "one breath takes eight seconds";
    // The two points bracket the outer ring's edge, drawn at 53.5 from the centre and empty at 56.
    EXPECT_TRUE(lit(*moving.render(2), centre + 54 - 0.5, centre)) << "the outer ring never changes";
    EXPECT_FALSE(lit(*moving.render(2), centre + 56, centre));

    kit_harness::Stage still([] { return kit::View(BreathingMark{true}); }, {118, 118});
    EXPECT_TRUE(ringAt(still, 1));
    EXPECT_FALSE(ringAt(still, 0.85));
    EXPECT_FALSE(still.keepsAnimating());
    // Time passes here as well, to show that the mark rests at scale 1 and does not merely start
    // there.
    still.clock += 4;
    EXPECT_TRUE(ringAt(still, 1));
    EXPECT_EQ(still.get(ViewQuery::byText("自然呼吸的节奏提示，不是实时呼吸测量")).label,
              moving.get(ViewQuery::byText("自然呼吸的节奏提示，不是实时呼吸测量")).label);
}

} // namespace
