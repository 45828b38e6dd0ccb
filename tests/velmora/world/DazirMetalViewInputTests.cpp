// Pointer and key events through the ocean view's event handlers, as the desktop backend delivers them.
#include "OceanViewSupport.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::DazirMetalView;
using Event = DazirMetalView::PointerEvent;
using Key = DazirMetalView::KeyEvent;
using ViewPhase = DazirMetalView::Phase;

// Feeds hand-built pointer, scroll, pinch and key events straight into the view and reads the
// outcome from the recorded callbacks, the renderer's camera and the view's own accessors. The rig
// joins the window before it hooks the callbacks, so whatever the move itself reports stays out of
// the lists. Those callbacks hold the rig's address, so a rig has to stay where it was built. Time
// passes only when a test advances the rig's timers, which the zoom report test relies on.
struct InputRig : testing_support::OceanViewRig {
    std::unique_ptr<DazirMetalView> view = makeView();
    std::vector<float> zooms;
    std::vector<int> notesOn;
    std::vector<int> notesOff;
    int notesStopped = 0;

    InputRig()
    {
        view->moveToWindow(&window);
        view->onZoomChanged = [this](float z) { zooms.push_back(z); };
        view->onNoteOn = [this](int n) { notesOn.push_back(n); };
        view->onNoteOff = [this](int n) { notesOff.push_back(n); };
        view->onNotesStopped = [this] { ++notesStopped; };
    }
};

TEST(DazirMetalViewInput, OnlyAPressWithoutAnyMovementClicks)
{
    InputRig rig;
    // The fields are the point, the click count and the modifiers; the double click test passes 2
    // as the count.
    rig.view->mouseDown({{100, 100}, 1, {}});
    EXPECT_TRUE(rig.renderer->isDragging);
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 60);
    rig.view->mouseUp({{100, 100}, 1, {}});
    ASSERT_TRUE(rig.view->lastClickPoint());
    EXPECT_DOUBLE_EQ(rig.view->lastClickPoint()->x, 100);
    EXPECT_FALSE(rig.renderer->isDragging);

    // A fresh rig, because the first one already holds a click point.
    InputRig drag;
    drag.view->mouseDown({{100, 100}, 1, {}});
    drag.view->mouseDragged({{101, 100}, 1, {}});
    // Back to the press point: 100 to 101 to 100 is no net movement, so comparing only press and
    // release would take this for a click.
    drag.view->mouseDragged({{100, 100}, 1, {}});
    drag.view->mouseUp({{100, 100}, 1, {}});
    EXPECT_FALSE(drag.view->lastClickPoint()) << "a 1-point drag and back is a drag";
}

TEST(DazirMetalViewInput, DoubleClickRetreatsAndReportsZeroWithoutPicking)
{
    InputRig rig;
    // Starting at 0.7 shows that the report carries the retreat's goal, 0, and not the target zoom
    // that stood before the press.
    rig.renderer->camera.targetZoom = 0.7f;
    rig.view->mouseDown({{50, 50}, 2, {}});
    EXPECT_TRUE(rig.renderer->camera.retreating);
    ASSERT_EQ(rig.zooms.size(), 1u);
    EXPECT_EQ(rig.zooms[0], 0);
    // The retreat already happened on the press; the release of a double click must not record a
    // pick on top of it.
    rig.view->mouseUp({{50, 50}, 2, {}});
    EXPECT_FALSE(rig.view->lastClickPoint());
}

TEST(DazirMetalViewInput, ShiftDragLooksAndPlainDragTurnsThePlanet)
{
    // Between the tilt and exploring, a drag also moves over the globe while a look only turns.
    const auto dragAt = [](DazirMetalView::Modifiers modifiers) {
        InputRig rig;
        // Zoom and target are set together so that the camera rests at 0.6 instead of being on its
        // way to another zoom.
        rig.renderer->camera.zoom = rig.renderer->camera.targetZoom = 0.6f;
        const kit::Float3 before = rig.renderer->camera.surfaceNormal;
        rig.view->mouseDown({{10, 10}, 1, modifiers});
        rig.view->mouseDragged({{60, 10}, 1, modifiers});
        // Both calls make the same 50-point drag from a new rig, so the modifier alone decides
        // whether the normal changes.
        return rig.renderer->camera.surfaceNormal != before;
    };
    EXPECT_TRUE(dragAt({}));
    DazirMetalView::Modifiers shift;
    shift.shift = true;
    EXPECT_FALSE(dragAt(shift));
}

TEST(DazirMetalViewInput, MomentumIsIgnoredAndAPinchBlocksScrolling)
{
    InputRig rig;
    // The last field marks momentum. It is the only difference from the scroll at the end of this
    // test, which does get through.
    rig.view->scrollWheel({0, 3, false, ViewPhase::none, true});
    EXPECT_TRUE(rig.zooms.empty()) << "momentum";
    rig.view->magnify({0.1, ViewPhase::began});
    EXPECT_TRUE(rig.view->isMagnifying());
    // Counted here because the start of the pinch may report zooms of its own; only growth after
    // this point matters.
    const std::size_t afterPinch = rig.zooms.size();
    rig.view->scrollWheel({0, 3, false, ViewPhase::none, false});
    EXPECT_EQ(rig.zooms.size(), afterPinch) << "scrolling waits for the pinch";
    rig.view->magnify({0, ViewPhase::ended});
    EXPECT_FALSE(rig.view->isMagnifying());
    rig.view->scrollWheel({0, 3, false, ViewPhase::none, false});
    // The two new reports cover the end of the pinch and the scroll after it together.
    EXPECT_EQ(rig.zooms.size(), afterPinch + 2);
}

TEST(DazirMetalViewInput, InstrumentKeysPlayOnlyWhenAudibleAndSwallowTheirRepeats)
{
    InputRig rig;
    rig.view->instrumentEnabled = true;
    rig.view->instrumentAudible = true;
    EXPECT_TRUE(rig.view->keyDown({6, false, {}})); // Z
    // A repeat is handled, so it returns true, but it starts no second note: the list below still
    // holds a single 0.
    EXPECT_TRUE(rig.view->keyDown({6, true, {}}));
    EXPECT_TRUE(rig.view->keyUp({6, false, {}}));
    EXPECT_EQ(rig.notesOn, std::vector<int>{0});
    EXPECT_EQ(rig.notesOff, std::vector<int>{0});

    rig.view->instrumentAudible = false;
    EXPECT_TRUE(rig.view->keyDown({0, false, {}})) << "A is a note even when silent";
    EXPECT_EQ(rig.notesOn.size(), 1u);
    EXPECT_TRUE(rig.view->keyDown({13, false, {}})) << "W is swallowed while the instrument plays";
    // Neither A nor W may leak into travel while the instrument is enabled, even when it is
    // silent.
    EXPECT_TRUE(rig.view->heldKeys().empty());

    rig.view->instrumentEnabled = false;
    // A returns true with or without the instrument, so only the held keys tell a swallowed note
    // from a travel key.
    EXPECT_TRUE(rig.view->keyDown({0, false, {}}));
    EXPECT_EQ(rig.view->heldKeys().count(0), 1u) << "without the instrument A travels";
    EXPECT_FALSE(rig.view->keyDown({12, false, {}})) << "Q goes on to the window";
}

TEST(DazirMetalViewInput, AFirstPressNudgesThenHeldKeysDriveTheCameraAndShiftMovesArrowsToLook)
{
    InputRig rig;
    rig.view->keyDown({124, false, {}}); // right arrow
    EXPECT_NE(rig.renderer->camera.pendingTravel, kit::Float2{}) << "one nudge";
    EXPECT_EQ(rig.renderer->camera.input.arrows.x, 1);
    const kit::Float2 afterNudge = rig.renderer->camera.pendingTravel;
    // The key stays held through the repeat; only the one-time nudge must not be added again.
    rig.view->keyDown({124, true, {}});
    EXPECT_EQ(rig.renderer->camera.pendingTravel, afterNudge) << "a repeat does not nudge again";

    DazirMetalView::Modifiers shift;
    shift.shift = true;
    // No key event comes with the change: the arrow already held moves from arrows.x to look.x, 1
    // to 0 and 0 to 1.
    rig.view->flagsChanged(shift);
    EXPECT_EQ(rig.renderer->camera.input.arrows.x, 0);
    EXPECT_EQ(rig.renderer->camera.input.look.x, 1);

    DazirMetalView::Modifiers ctrl;
    // Ctrl travels in the command field. The new value also has shift off, since flagsChanged
    // receives the whole modifier state.
    ctrl.command = true;
    rig.view->flagsChanged(ctrl);
    EXPECT_TRUE(rig.view->heldKeys().empty()) << "a shortcut starting clears input";
    EXPECT_FALSE(rig.renderer->camera.input.isActive());
    EXPECT_FALSE(rig.view->keyDown({124, false, ctrl})) << "Ctrl keys go to menus";
}

TEST(DazirMetalViewInput, EscapeIsTheOverviewOnlyWhenNothingElseWantsIt)
{
    InputRig rig;
    const Key escape{53, false, {}};
    EXPECT_TRUE(rig.view->overviewShortcut(escape));
    ASSERT_FALSE(rig.zooms.empty());
    EXPECT_EQ(rig.zooms.back(), 0);

    // True when the shortcut is turned down. Each case changes one condition on a new rig that
    // would otherwise accept Escape, so a refusal can be put down to that condition.
    const auto refused = [&](auto&& arrange) {
        InputRig other;
        arrange(other);
        return !other.view->overviewShortcut(escape);
    };
    EXPECT_TRUE(refused([](InputRig& r) { r.window.sheet = true; }));
    EXPECT_TRUE(refused([](InputRig& r) { r.window.textField = true; }));
    EXPECT_TRUE(refused([](InputRig& r) { r.window.childWindow = true; }));
    EXPECT_TRUE(refused([](InputRig& r) { r.window.key = false; }));
    // Visibility reaches the view through windowStateChanged. The sheet, text field, child window
    // and key cases make no such call, so the view must ask the window when Escape arrives.
    EXPECT_TRUE(refused([](InputRig& r) {
        r.window.visible = false;
        r.view->windowStateChanged();
    }));
    EXPECT_TRUE(refused([](InputRig& r) { r.view->overviewShortcutEnabled = false; }));
    InputRig withCtrl;
    DazirMetalView::Modifiers ctrl;
    ctrl.command = true;
    EXPECT_FALSE(withCtrl.view->overviewShortcut({53, false, ctrl}));
    DazirMetalView::Modifiers shift;
    shift.shift = true;
    EXPECT_TRUE(withCtrl.view->overviewShortcut({53, false, shift})) << "Shift is allowed";
}

TEST(DazirMetalViewInput, ZoomReportsTheFirstValueAtOnceAndTheLastAfterAQuarterSecond)
{
    InputRig rig;
    double bound = 0;
    std::vector<double> writes;
    // A getter and setter pair over the same variable, so the view reads back what it last wrote.
    DazirMetalView::ZoomBinding binding{[&] { return bound; },
                                        [&](double v) {
                                            bound = v;
                                            writes.push_back(v);
                                        }};
    // 0.2 is written at once, 0.3 and 0.4 wait, and the later one replaces the earlier: after 0.25
    // s only 0.4 follows.
    rig.view->reportZoom(0.2f, binding);
    rig.view->reportZoom(0.3f, binding);
    rig.view->reportZoom(0.4f, binding);
    ASSERT_EQ(writes.size(), 1u);
    // The zoom is a float widened to double, so 0.2f is not exactly 0.2 and needs a tolerance.
    EXPECT_NEAR(writes[0], 0.2, 1e-6);
    rig.timers.advance(0.25);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NEAR(writes[1], 0.4, 1e-6);
    // Nothing is left waiting after the second write, so more time must not repeat it.
    rig.timers.advance(1);
    EXPECT_EQ(writes.size(), 2u);
}

} // namespace
