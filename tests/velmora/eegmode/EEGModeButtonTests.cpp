// The EEG mode glyph and its panel as a person meets them: when the glyph shows and takes clicks, what
// sits above it, how the centre's requests and strict rest open and close the panel, and where the panel
// lies in small windows. Clicks are pointer events on the view host.
#include "kit/ui/Graphics.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeButton.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModeOverlay.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::EEGUnavailableReason;
using tessavin::PhysiologyTrend;
using tessavin::WorldFeedbackSource;
using tessavin::WorldSourceStatus;
using Kind = EEGModeState::Kind;

// Builds a status with no source and unknown contact, so that the rows of a table differ only in
// the state and in whether the mode is on.
EEGModeStatus status(EEGModeState state, bool modeOn = true)
{
    return EEGModeStatus(state, modeOn, false, EEGModeSource::none, EEGModeStatus::unknownContact());
}

const EEGModeState liveState = EEGModeState::live(PhysiologyTrend::similar, PhysiologyTrend::higher);

// A button with its centre, its source status and its open flag in one small window. The builder
// reads the button anew at each build, so a test changes fields in place and sees the result after
// the next find. The functions given to the button and the stage hold this object's address, so it
// must not be moved.
struct GlyphStage {
    // Declared first, so that the language is in force before the centre and the stage are built
    // and until both are gone.
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    std::shared_ptr<EEGModeCenter> center = std::make_shared<EEGModeCenter>(EEGModeCenter::Environment{});
    WorldSourceStatus sources;
    EEGModeButton button;
    // The open state lives here and not in the button, which reads and writes it through the pair
    // of functions given to it in the constructor.
    bool open = false;
    std::vector<std::string> explained;
    std::unique_ptr<kit_harness::Stage> stage;

    GlyphStage()
    {
        button.center = center;
        button.sourceStatus = &sources;
        button.explainSource = [this](const std::string& text) { explained.push_back(text); };
        button.open = {[this] { return open; },
                       [this](bool value) {
                           open = value;
                           // The flag is a plain bool that announces nothing, so the view has to
                           // be told that its picture is out of date.
                           stage->host->invalidate();
                       }};
        stage = std::make_unique<kit_harness::Stage>(
            [this] { return button.body().frame(240, 200, kit::Alignment::bottomTrailing()); },
            kit::Size{240, 200});
    }
    // Forces a rebuild before looking, since the tests change plain fields that the view cannot
    // notice. Some tests call it for this effect alone and drop the result.
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        stage->host->invalidate();
        stage->host->update();
        stage->host->update(); // change reactions run after a build
        return stage->host->find(kit::ViewQuery::byIdentifier(id));
    }
    /// The glyph's place, wherever the button shows it.
    kit::Point glyphSpot(bool compact)
    {
        // The stage pins the button to the bottom right corner, so the place follows from the size
        // alone: (223, 183) for the glyph of 34 and (226, 186) for the compact one of 28. It can
        // be worked out even while no glyph is shown.
        const double size = compact ? 28 : 34;
        return {240 - size / 2, 200 - size / 2};
    }
    // Does not ask whether anything lies under the point. Clicking the spot of a hidden glyph is
    // how a test shows that it takes no clicks.
    void click(kit::Point at)
    {
        stage->host->pointerMoved(at);
        stage->host->pointerPressed(at);
        stage->host->pointerReleased(at);
        stage->host->update();
    }
};

TEST(EEGModeButton, TheGlyphShowsAndTakesClicksOnlyWhenItShould)
{
    // Quiet hides a ready glyph, but not one that is disconnected, unavailable, revealed, or
    // resting with the mode on. A rest with the mode off hides the glyph even when it is not
    // quiet, unless the panel is open. On a full-screen rest with the mode off, even a revealed
    // glyph stays hidden.
    struct Row {
        const char* name;
        EEGModeStatus status;
        bool quiet, revealed, resting, fullScreenRest, open;
        bool visible;
    } rows[] = {
        {"off, in plain view", status(EEGModeState::plain(Kind::off), false), false, false, false, false,
         false, true},
        {"quiet, ready", status(EEGModeState::plain(Kind::ready)), true, false, false, false, false, false},
        {"quiet, disconnected", status(EEGModeState::plain(Kind::disconnected)), true, false, false, false,
         false, true},
        {"quiet, unavailable", status(EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed)), true,
         false, false, false, false, true},
        {"quiet, ready, revealed", status(EEGModeState::plain(Kind::ready)), true, true, false, false, false,
         true},
        {"resting, off", status(EEGModeState::plain(Kind::off), false), false, false, true, false, false,
         false},
        {"resting, off, panel open", status(EEGModeState::plain(Kind::off), false), false, false, true, false,
         true, true},
        {"resting, ready", status(EEGModeState::plain(Kind::ready)), true, false, true, false, false, true},
        {"full-screen rest, off", status(EEGModeState::plain(Kind::off), false), false, true, false, true,
         false, false},
        {"full-screen rest, live", status(liveState), false, true, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlyphStage s;
        s.center->status = row.status;
        s.center->resting = row.resting;
        s.button.quiet = row.quiet;
        s.button.revealed = row.revealed;
        s.button.fullScreenRest = row.fullScreenRest;
        s.open = row.open;
        EXPECT_EQ(s.find("eegModeButton").has_value(), row.visible);
        // The spot is computed rather than taken from the glyph found, so the hidden rows click
        // where it would have been. The visible row that begins with an open panel has to end with
        // it closed.
        s.click(s.glyphSpot(false));
        EXPECT_EQ(s.open, row.visible ? !row.open : row.open) << "a click toggles only a visible glyph";
    }
}

/// How much light the glyph's square gives off, over the stage's dark ground.
double glyphLight(const kit::Image& image)
{
    // Adds up the three channels over 68 by 68 samples, one for each pixel at the scale of 2 used
    // below. The sum has no meaning by itself and serves only to compare pictures of the same
    // stage.
    double sum = 0;
    for (double x = 240 - 34; x < 240; x += 0.5) {
        for (double y = 200 - 34; y < 200; y += 0.5) {
            const kit::Color c = image.pixelAt(x, y);
            sum += c.red + c.green + c.blue;
        }
    }
    return sum;
}

TEST(EEGModeButton, AQuietGlyphFadesInWhenTheHeadbandIsLost)
{
    GlyphStage s;
    s.button.quiet = true;
    s.center->status = status(EEGModeState::plain(Kind::ready));
    ASSERT_FALSE(s.find("eegModeButton"));
    // Taken before the state changes, as the dark reference for the two later pictures.
    const double hidden = glyphLight(*s.stage->render(2));
    // The centre's announcement rebuilds the whole view, as in the window.
    s.center->status = status(EEGModeState::plain(Kind::disconnected));
    s.stage->host->invalidate();
    // This picture is dropped, but drawing it is needed: the change has to be seen once at the old
    // time, so that the fade begins there and the next step of the clock falls inside it.
    s.stage->render(2);
    // After 0.06 s the fade has to be under way but not finished. The further second below gives
    // it time to end.
    s.stage->clock += 0.06;
    const double early = glyphLight(*s.stage->render(2));
    s.stage->clock += 1;
    const double shown = glyphLight(*s.stage->render(2));
    EXPECT_GT(shown, hidden + 1);
    EXPECT_GT(early, hidden) << "on its way in";
    EXPECT_LT(early, shown) << "fading, not popping up";
    EXPECT_TRUE(s.find("eegModeButton")) << "and reachable at once";
}

TEST(EEGModeButton, ThePillNamesTheStateOnlyWithRoomAndTheBadgeThenLeavesEEGOut)
{
    // Pill and badge are checked together because one of them has to name EEG. In the plain live
    // row the pill does, and the badge is left with the body; in the other three there is no pill
    // and the badge names both.
    struct Row {
        const char* name;
        EEGModeStatus status;
        bool compact, fullScreenRest;
        double glyph;
        bool pill;
        const char* badge;
    } rows[] = {
        {"off", status(EEGModeState::plain(Kind::off), false), false, false, 34, false, "实验 · EEG · 身体"},
        {"live", status(liveState), false, false, 34, true, "身体"},
        {"live, compact", status(liveState), true, false, 28, false, "实验 · EEG · 身体"},
        {"live, full-screen rest", status(liveState), false, true, 34, false, "实验 · EEG · 身体"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlyphStage s;
        s.sources.update({WorldFeedbackSource::eeg, WorldFeedbackSource::body});
        s.center->status = row.status;
        s.button.compact = row.compact;
        s.button.fullScreenRest = row.fullScreenRest;
        // Set along with the full-screen rest, as in the visibility table above, because this row
        // has to find a glyph to measure.
        s.button.revealed = row.fullScreenRest;
        const auto glyph = s.find("eegModeButton");
        ASSERT_TRUE(glyph);
        EXPECT_DOUBLE_EQ(glyph->frame.width, row.glyph);
        EXPECT_EQ(s.stage->host->find(kit::ViewQuery::byText("EEG · 实验")).has_value(), row.pill);
        const auto badge = s.find("worldSourceBadge");
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->label, row.badge);
        // The y axis points down, so lying above means that the badge's lower edge has the smaller
        // value.
        EXPECT_LT(badge->frame.maxY(), glyph->frame.y) << "the badge sits above the glyph";
    }
}

TEST(EEGModeButton, TheBadgeExplainsItselfOrOpensTheLabAndIsAbsentWithNothingActing)
{
    GlyphStage s;
    EXPECT_FALSE(s.find("worldSourceBadge")) << "nothing acts on the world";
    s.sources.update({WorldFeedbackSource::eyes});
    int labs = 0;
    s.sources.openLab = [&labs] { ++labs; };
    // Both rows run on the same stage, so the counts add up. In the second row labs must still be
    // 1, which shows that explaining did not open the lab as well.
    struct Row {
        bool opensLab;
        int labs;
        std::size_t explained;
    } rows[] = {{true, 1, 0}, {false, 1, 1}};
    for (const Row& row : rows) {
        s.button.opensLab = row.opensLab;
        const auto badge = s.find("worldSourceBadge");
        ASSERT_TRUE(badge);
        s.click(badge->frame.center());
        EXPECT_EQ(labs, row.labs);
        EXPECT_EQ(s.explained.size(), row.explained);
    }
    ASSERT_EQ(s.explained.size(), 1u);
    EXPECT_NE(s.explained[0].find("可在实验室的「世界响应」中改回自然。"), std::string::npos)
        << "without the lab at hand, the way back is named";
    // With no lab action set, even a lab-opening badge explains instead of doing nothing.
    s.sources.openLab = nullptr;
    s.button.opensLab = true;
    s.click(s.find("worldSourceBadge")->frame.center());
    EXPECT_EQ(s.explained.size(), 2u);
}

TEST(EEGModeButton, TheCentresRequestsOpenAndCloseThePanelButNeverOpenItOnAFullScreenRest)
{
    for (const bool fullScreenRest : {false, true}) {
        SCOPED_TRACE(fullScreenRest ? "full-screen rest" : "main window");
        GlyphStage s;
        s.center->status = status(liveState);
        s.button.fullScreenRest = fullScreenRest;
        s.button.revealed = true;
        // The view has to be built once before the request is raised, so that the new number is
        // seen as a change and not as the value the button first appeared with.
        ASSERT_TRUE(s.find("eegModeButton"));
        EXPECT_FALSE(s.open) << "nothing opens on first appearance";
        // A request is a number that goes up and not a flag, so asking again is still a change and
        // nobody has to reset it.
        s.center->openRequest = s.center->openRequest.get() + 1;
        s.find("eegModeButton");
        EXPECT_EQ(s.open, !fullScreenRest);
        // Opened by hand because the request left it closed on the full-screen rest. The closing
        // request is thus tested from an open panel in both windows.
        s.open = true;
        s.center->closeRequest = s.center->closeRequest.get() + 1;
        s.find("eegModeButton");
        EXPECT_FALSE(s.open);
    }
}

TEST(EEGModeButton, DuringAStrictRestTheGlyphOnARestCannotBeClicked)
{
    // Strict rest blocks the glyph only together with a rest, whether in the main window or on the
    // full screen. The glyph stays in view in all four rows; only its clicks are at stake.
    struct Row {
        const char* name;
        bool resting, fullScreenRest, strict;
        bool clickable;
    } rows[] = {{"working, strict", false, false, true, true},
                {"resting, strict", true, false, true, false},
                {"full-screen rest, strict", false, true, true, false},
                {"full-screen rest, lenient", false, true, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GlyphStage s;
        s.center->status = status(liveState);
        s.center->resting = row.resting;
        s.center->strictRest = row.strict;
        s.button.fullScreenRest = row.fullScreenRest;
        s.button.revealed = true;
        const auto glyph = s.find("eegModeButton");
        ASSERT_TRUE(glyph);
        // The reported flag and a real click are both checked, so a glyph that only looks disabled
        // would still fail.
        EXPECT_EQ(glyph->enabled, row.clickable);
        s.click(glyph->frame.center());
        EXPECT_EQ(s.open, row.clickable);
    }
}

// The overlay counterpart of GlyphStage, with the same rule that it must not be moved. Calls to
// close are only counted and the overlay stays in place, so a second call for the same change
// would show in the number.
struct PanelStage {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    std::shared_ptr<EEGModeCenter> center = std::make_shared<EEGModeCenter>(EEGModeCenter::Environment{});
    EEGModeOverlay overlay;
    int closes = 0;
    std::unique_ptr<kit_harness::Stage> stage;

    explicit PanelStage(kit::Size window)
    {
        overlay.center = center;
        overlay.close = [this] { ++closes; };
        stage = std::make_unique<kit_harness::Stage>([this] { return overlay.body(); }, window);
    }
    // Rebuilds and then updates once more, so that reactions to a changed centre have run before
    // the caller looks. It is also called for this alone, without using the result.
    std::optional<kit::ViewInfo> panel()
    {
        stage->host->invalidate();
        stage->host->update();
        stage->host->update();
        return stage->host->find(kit::ViewQuery::byIdentifier("eegPanel"));
    }
};

TEST(EEGModeOverlay, ThePanelKeepsItsMarginsInSmallWindows)
{
    // The panel wants 340 by 520 in the bottom right corner with a margin of 16, which puts it at
    // (1004, 324) in the large window. In 300 by 400 it shrinks to 268 by 368. At a width of 20
    // the margins alone would need 32, so the width stops at 0 instead of going negative and x
    // falls on the middle, 10.
    struct Row {
        kit::Size window;
        kit::Rect panel;
    } rows[] = {{{1360, 860}, {1360 - 16 - 340, 860 - 16 - 520, 340, 520}},
                {{300, 400}, {16, 16, 268, 368}},
                {{20, 400}, {10, 16, 0, 368}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.window.width << " x " << row.window.height);
        PanelStage s(row.window);
        const auto panel = s.panel();
        ASSERT_TRUE(panel);
        EXPECT_DOUBLE_EQ(panel->frame.x, row.panel.x);
        EXPECT_DOUBLE_EQ(panel->frame.y, row.panel.y);
        EXPECT_DOUBLE_EQ(panel->frame.width, row.panel.width);
        EXPECT_DOUBLE_EQ(panel->frame.height, row.panel.height);
    }
}

TEST(EEGModeOverlay, StrictRestClosesThePanelOnlyDuringARestOrWhileExplaining)
{
    // Either resting or explaining is enough for strict rest to close the panel; while working
    // with the full panel it stays.
    struct Row {
        const char* name;
        bool resting, explainOnly;
        int closes;
    } rows[] = {{"working", false, false, 0}, {"resting", true, false, 1}, {"explaining", false, true, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelStage s({1360, 860});
        s.center->resting = row.resting;
        s.overlay.explainOnly = row.explainOnly;
        // Besides checking that the panel is there, this builds the overlay while strict rest is
        // still off, so that switching it on below counts as a change.
        ASSERT_TRUE(s.panel());
        s.center->strictRest = true;
        s.panel();
        EXPECT_EQ(s.closes, row.closes);
        s.center->strictRest = false;
        s.panel();
        EXPECT_EQ(s.closes, row.closes) << "switching strict rest off closes nothing";
    }
}

} // namespace
