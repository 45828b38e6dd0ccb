/*
 * Checks the rules that turn the shell's state into what is on screen, and the arithmetic that
 * sizes its panels and sheets. ShellInputs go into ShellPresentation::chrome, which returns a
 * ShellChrome: the phase sets the tier, and the other inputs switch single parts on or off. The
 * ShellMetrics cases compare computed rectangles and fits with worked values, including windows
 * too small for their content. No window is built. Several tests keep changing one ShellInputs, so
 * a later check depends on the assignments above it.
 */
#include "velmora/viewkit/FitsShellWindow.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/shell/ShellPresentation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using tessavin::SessionPhase;

namespace {

// Sets only the phase and the timer setting. The rest keeps its defaults, so each test spells out
// just the inputs it is about.
ShellInputs inputs(SessionPhase phase)
{
    ShellInputs in;
    in.phase = phase;
    in.showTimer = true;
    return in;
}

} // namespace

TEST(ShellPresentation, TierFollowsThePhaseAlone)
{
    const std::pair<SessionPhase, ShellTier> cases[] = {
        {SessionPhase::idle, ShellTier::ambient},     {SessionPhase::ended, ShellTier::ambient},
        {SessionPhase::working, ShellTier::working},  {SessionPhase::wrapUp, ShellTier::working},
        {SessionPhase::resting, ShellTier::rest},     {SessionPhase::returning, ShellTier::attention},
        {SessionPhase::paused, ShellTier::attention}, {SessionPhase::resetting, ShellTier::attention},
    };
    for (const auto& [phase, tier] : cases) {
        EXPECT_EQ(ShellPresentation::chrome(inputs(phase)).tier, tier) << static_cast<int>(phase);
    }
}

TEST(ShellPresentation, FoldedShellShowsOnlyItsLine)
{
    // Working, interface shown, pointer idle, panel folded: the work line with its countdown, no header.
    const ShellChrome working = ShellPresentation::chrome(inputs(SessionPhase::working));
    // Comparing the whole struct also catches a part that shows when it should not, which separate
    // checks of the expected flags would miss.
    ShellChrome expected;
    expected.tier = ShellTier::working;
    expected.workLine = true;
    expected.timerText = true;
    expected.overviewShortcutEnabled = true;
    EXPECT_EQ(working, expected);

    ShellInputs idle = inputs(SessionPhase::idle);
    EXPECT_FALSE(ShellPresentation::chrome(idle).startAffordance);
    idle.pointerActive = true;
    const ShellChrome active = ShellPresentation::chrome(idle);
    EXPECT_TRUE(active.topBar && active.statusLine && active.startAffordance);
    // Expanding swaps the status line and the start affordance for the session panel, even though
    // the pointer is still active.
    idle.expanded = true;
    const ShellChrome expanded = ShellPresentation::chrome(idle);
    EXPECT_TRUE(expanded.sessionPanel);
    EXPECT_FALSE(expanded.statusLine || expanded.startAffordance);
}

TEST(ShellPresentation, HiddenInterfaceLeavesCameraLabAndShowButton)
{
    ShellInputs in = inputs(SessionPhase::working);
    // Hiding wins over the expanded panel and the active pointer while working. The returning
    // phase below differs: there an expanded panel shows even when the interface is hidden.
    in.hideInterface = true;
    in.expanded = true;
    in.showLab = true;
    in.pointerActive = true;
    const ShellChrome c = ShellPresentation::chrome(in);
    EXPECT_FALSE(c.topBar || c.sessionPanel || c.workLine || c.timerText);
    EXPECT_TRUE(c.lab);
    EXPECT_TRUE(c.showInterfaceButton);
}

TEST(ShellPresentation, ReturningInACompactWindow)
{
    ShellInputs in = inputs(SessionPhase::returning);
    // A compact window holds the panel back until it is expanded, and the status line stands in
    // for it.
    in.compact = true;
    ShellChrome c = ShellPresentation::chrome(in);
    EXPECT_FALSE(c.sessionPanel);
    EXPECT_TRUE(c.statusLine);
    EXPECT_FALSE(c.topBar);
    in.pointerActive = true;
    EXPECT_TRUE(ShellPresentation::chrome(in).topBar);
    // Cleared so that the header in the next check can only come from the lab.
    in.pointerActive = false;
    in.showLab = true;
    EXPECT_TRUE(ShellPresentation::chrome(in).topBar);
    // Expanded: panel and header even with the interface hidden; the lab gives way in a compact window.
    in.hideInterface = true;
    in.expanded = true;
    c = ShellPresentation::chrome(in);
    EXPECT_TRUE(c.sessionPanel && c.topBar);
    EXPECT_FALSE(c.statusLine || c.lab || c.showInterfaceButton);
    // A large window shows the panel without expanding it.
    ShellInputs large = inputs(SessionPhase::paused);
    EXPECT_TRUE(ShellPresentation::chrome(large).sessionPanel);
    EXPECT_FALSE(ShellPresentation::chrome(large).statusLine);
}

TEST(ShellPresentation, StrictRestShowsOnlyTheOverlayAndLetsEscEndIt)
{
    ShellInputs in = inputs(SessionPhase::resting);
    // Strict rest outweighs the pointer, the pinned camera and the lab, all switched on here to
    // show that none of them gets through.
    in.strictRest = true;
    in.pointerActive = true;
    in.cameraPinned = true;
    in.showLab = true;
    ShellChrome expected;
    expected.tier = ShellTier::rest;
    expected.restOverlay = true;
    expected.timerText = true;
    expected.restEscapeEndsRest = true;
    EXPECT_EQ(ShellPresentation::chrome(in), expected);
    // While a corner panel is open, Esc no longer ends the rest.
    in.cornerPanelOpen = true;
    EXPECT_FALSE(ShellPresentation::chrome(in).restEscapeEndsRest);
    // Not strict: the header comes with the pointer, the countdown follows the setting alone.
    ShellInputs gentle = inputs(SessionPhase::resting);
    gentle.showTimer = false;
    gentle.pointerActive = true;
    const ShellChrome c = ShellPresentation::chrome(gentle);
    EXPECT_TRUE(c.topBar && c.overviewShortcutEnabled);
    EXPECT_FALSE(c.timerText || c.cameraControls || c.sessionPanel);
}

TEST(ShellPresentation, CameraControlsNearTheBottom)
{
    ShellInputs in = inputs(SessionPhase::idle);
    in.pointerNearBottom = true;
    in.compact = true;
    EXPECT_FALSE(ShellPresentation::chrome(in).cameraControls);
    in.compact = false;
    EXPECT_TRUE(ShellPresentation::chrome(in).cameraControls);
    // In a compact window the pointer near the bottom is not enough by itself; it brings the
    // camera controls only once the interface is hidden.
    in.compact = true;
    in.hideInterface = true;
    EXPECT_TRUE(ShellPresentation::chrome(in).cameraControls);
    ShellInputs pinned = inputs(SessionPhase::paused);
    // Pinning shows the controls without the pointer being near the bottom.
    pinned.cameraPinned = true;
    EXPECT_TRUE(ShellPresentation::chrome(pinned).cameraControls);
}

TEST(ShellPresentation, OverviewShortcutOffUnderPanels)
{
    for (SessionPhase phase : {SessionPhase::idle, SessionPhase::working, SessionPhase::paused}) {
        ShellInputs in = inputs(phase);
        EXPECT_TRUE(ShellPresentation::chrome(in).overviewShortcutEnabled);
        in.toolsOpen = true;
        EXPECT_FALSE(ShellPresentation::chrome(in).overviewShortcutEnabled);
        // Closed again so that the corner panel is tested alone: either panel is enough to turn
        // the shortcut off.
        in.toolsOpen = false;
        in.cornerPanelOpen = true;
        EXPECT_FALSE(ShellPresentation::chrome(in).overviewShortcutEnabled);
    }
}

TEST(ShellMetrics, CompactEdge)
{
    // 820 × 560 itself is not compact. Falling below the edge in one dimension, even by half a
    // point, is enough.
    EXPECT_FALSE(ShellMetrics::isCompact({820, 560}));
    EXPECT_TRUE(ShellMetrics::isCompact({819.5, 560}));
    EXPECT_TRUE(ShellMetrics::isCompact({820, 559.5}));
}

TEST(ShellMetrics, PanelFrames)
{
    // A 16-point margin on the right and bottom: 1360 − 360 − 16 = 984 and 860 − 420 − 16 = 424.
    EXPECT_EQ(ShellMetrics::bottomTrailingPanelFrame({1360, 860}, {360, 420}),
              (kit::Rect{984, 424, 360, 420}));
    // Two 16-point margins do not fit into 20 points, so the frame shrinks to nothing at the
    // window's middle instead of getting a negative size.
    EXPECT_EQ(ShellMetrics::bottomTrailingPanelFrame({20, 20}, {360, 420}), (kit::Rect{10, 10, 0, 0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN or negative window side counts as 0.
    EXPECT_EQ(ShellMetrics::bottomTrailingPanelFrame({nan, -5}, {360, 420}), (kit::Rect{0, 0, 0, 0}));
    EXPECT_EQ(ShellMetrics::toolsPanelFrame({1360, 860}), (kit::Rect{1000, 82, 344, 440}));
    // The height is what remains between the panel's top and the bottom margin: 400 − 66 − 16 =
    // 318. In the next case the width gives way too, 300 − 2 × 16 = 268.
    EXPECT_EQ(ShellMetrics::toolsPanelFrame({600, 400}), (kit::Rect{240, 66, 344, 318}));
    EXPECT_EQ(ShellMetrics::toolsPanelFrame({300, 100}), (kit::Rect{16, 48, 268, 36}));
}

TEST(ShellMetrics, SheetFitGivesUpPaddingBeforeScrolling)
{
    struct Case {
        kit::Size window;
        SheetFit fit;
    };
    // The sheet may use the window's width less 24 and its height less 28, but never less than 1
    // point high. Padding of 34 can shrink to 12 on both sides, which frees 2 × 22 = 44. At width
    // 500 only 476 is left for the remaining 510, so it scrolls.
    const Case cases[] = {
        {{1360, 860}, {554, 520, false}}, {{560, 860}, {536, 520, false}}, // 554 − 44 = 510 ≤ 536
        {{500, 860}, {476, 520, true}},   {{1360, 400}, {554, 372, false}}, {{1360, 20}, {554, 1, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShellMetrics::sheetFit({554, 520}, c.window, 34), c.fit)
            << c.window.width << "×" << c.window.height;
    }
    // Padding under 12 points allows nothing.
    EXPECT_TRUE(ShellMetrics::sheetFit({554, 520}, {570, 860}, 8).scrollsHorizontally);
}

TEST(ShellSheetSizeKey, AZeroReportIsIgnored)
{
    EXPECT_EQ(ShellSheetSizeKey::reduce({554, 520}, {0, 0}), (kit::Size{554, 520}));
    // A report that is not zero replaces the earlier size as it stands, even where it is smaller
    // (480 after 520); the two are not merged into a maximum.
    EXPECT_EQ(ShellSheetSizeKey::reduce({554, 520}, {600, 480}), (kit::Size{600, 480}));
}
