/*
 * Turns pointer, scroll, pinch and key events into camera operations on the renderer, and tells
 * the owner about zoom, focus and notes. A gesture sets the renderer's dragging flag at its start
 * and clears it at its end, when a changed zoom target is reported. Left and right drags share
 * `pointerLast_`, while `heldKeys_` holds the camera keys that are down. With no renderer, the
 * events still keep the view's own state in step, so a later gesture starts clean.
 */
#include "velmora/world/view/DazirMetalView.hpp"

#include "velmora/world/view/DazirCameraOperations.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr std::uint16_t escapeKey = 53;
constexpr std::uint16_t resetKey = 15; // R
constexpr std::uint16_t homeKey = 115;
constexpr std::uint16_t travelForwardKey = 13; // W: never a key for anything else here
constexpr float pinchFactor = 0.65f;

bool beganOrChanged(DazirMetalView::Phase phase)
{
    return phase == DazirMetalView::Phase::began || phase == DazirMetalView::Phase::changed;
}

bool endedOrCancelled(DazirMetalView::Phase phase)
{
    return phase == DazirMetalView::Phase::ended || phase == DazirMetalView::Phase::cancelled;
}

} // namespace

void DazirMetalView::beginManipulation(DazirRenderer& renderer)
{
    renderer.isDragging = true;
    DazirCameraOperations::interactionNotice(renderer);
}

void DazirMetalView::reportEndZoom(DazirRenderer& renderer)
{
    // Speaks only if the target moved since the last report; the small tolerance keeps rounding
    // noise quiet.
    if (std::abs(renderer.lastReportedZoom - renderer.camera.targetZoom) > 1e-6f) {
        renderer.lastReportedZoom = renderer.camera.targetZoom;
        if (renderer.onZoomChanged) {
            renderer.onZoomChanged(renderer.lastReportedZoom);
        }
    }
}

void DazirMetalView::endManipulation(DazirRenderer& renderer)
{
    renderer.isDragging = false;
    renderer.camera.endDirectManipulation();
    reportEndZoom(renderer);
}

std::optional<kit::Float2> DazirMetalView::takePointerDelta(Point p)
{
    // Stores the new point even when there was no earlier one, so the first move only sets the
    // start. From (10, 20) to (13, 15) the result is (3, 5).
    const std::optional<Point> last = std::exchange(pointerLast_, p);
    if (!last) {
        return std::nullopt;
    }
    // A downward move is a positive y delta, as the camera counts.
    return kit::Float2{static_cast<float>(p.x - last->x), static_cast<float>(last->y - p.y)};
}

// Left button: a press that does not move at all is a click, anything else a drag.

void DazirMetalView::mouseDown(const PointerEvent& event)
{
    dismissEchoCaption();
    pointerDown_ = event.location;
    pointerLast_ = event.location;
    pointerTravel_ = 0;
    // Only a count of exactly 2 goes to the overview; the third press of a quick series is an
    // ordinary press again.
    pointerWasDoubleClick_ = event.clickCount == 2;
    const auto r = renderer();
    if (pointerWasDoubleClick_) {
        if (r) {
            DazirCameraOperations::retreatToOverview(*r);
        }
        if (onZoomChanged) {
            onZoomChanged(0);
        }
    }
    if (r) {
        beginManipulation(*r);
    }
    fastFrames();
}

void DazirMetalView::mouseDragged(const PointerEvent& event)
{
    const std::optional<kit::Float2> d = takePointerDelta(event.location);
    if (!d) {
        return;
    }
    // Adds up the length of every move, so a drag that returns to its starting point still does
    // not count as a click.
    pointerTravel_ += std::hypot(d->x, d->y);
    if (auto r = renderer()) {
        if (event.modifiers.shift) {
            DazirCameraOperations::look(*r, d->x, d->y);
        } else {
            DazirCameraOperations::drag(*r, d->x, d->y);
        }
    }
}

void DazirMetalView::mouseUp(const PointerEvent& event)
{
    const auto r = renderer();
    if (r) {
        r->isDragging = false;
    }
    // A double click did its work on the press. Its release only clears the dragging flag, and
    // focusing a point here would pull the camera away from the overview.
    if (!pointerWasDoubleClick_) {
        if (r) {
            r->camera.endDirectManipulation();
            reportEndZoom(*r);
        }
        if (pointerDown_ && pointerTravel_ == 0) {
            const Point p = event.location;
            lastClickPoint_ = p;
            // Scales the point to the range 0 to 1 and flips y: in an 800 by 600 view, (200, 150)
            // becomes (0.25, 0.75). The lower bound of 1 avoids dividing by zero before the view
            // has a size.
            const kit::Float2 unit{static_cast<float>(p.x / std::max(width_, 1.0)),
                                   static_cast<float>(1 - p.y / std::max(height_, 1.0))};
            // The ring acknowledges the focus once the depth under the click has come back.
            DazirCameraOperations::focusVisiblePoint(r, unit,
                                                     [this, alive = std::weak_ptr<char>(lifetime_), p] {
                                                         // The answer may come after the view is gone, so the
                                                         // lifetime token is tested before any member is
                                                         // touched.
                                                         if (!alive.expired() && onFocusAcknowledged) {
                                                             onFocusAcknowledged(p);
                                                         }
                                                     });
        }
    }
    pointerDown_.reset();
    pointerLast_.reset();
    pointerTravel_ = 0;
    pointerWasDoubleClick_ = false;
}

// Right button: looks around, never clicks.

void DazirMetalView::rightMouseDown(const PointerEvent& event)
{
    dismissEchoCaption();
    if (auto r = renderer()) {
        beginManipulation(*r);
    }
    pointerLast_ = event.location;
}

void DazirMetalView::rightMouseDragged(const PointerEvent& event)
{
    const std::optional<kit::Float2> d = takePointerDelta(event.location);
    if (d) {
        if (auto r = renderer()) {
            DazirCameraOperations::look(*r, d->x, d->y);
        }
    }
}

void DazirMetalView::rightMouseUp(const PointerEvent&)
{
    pointerLast_.reset();
    if (auto r = renderer()) {
        endManipulation(*r);
    }
}

// Scrolling and pinching.

void DazirMetalView::scrollWheel(const ScrollEvent& event)
{
    // Momentum events would keep the camera moving after the fingers lift, and scrolling during a
    // pinch would mix two gestures, so both are ignored.
    if (event.momentum || isMagnifying_) {
        return;
    }
    if (event.deltaX != 0 || event.deltaY != 0) {
        dismissEchoCaption();
    }
    const auto r = renderer();
    if (r && beganOrChanged(event.phase)) {
        beginManipulation(*r);
    }
    if (r) {
        const float zoom = DazirCameraOperations::scroll(*r, static_cast<float>(event.deltaX),
                                                         static_cast<float>(event.deltaY), event.precise);
        if (onZoomChanged) {
            onZoomChanged(zoom);
        }
    }
    // Ends the gesture only after its last delta has been applied, so the reported zoom includes
    // it.
    if (r && endedOrCancelled(event.phase)) {
        endManipulation(*r);
    }
    fastFrames();
}

void DazirMetalView::magnify(const MagnifyEvent& event)
{
    if (beganOrChanged(event.phase)) {
        isMagnifying_ = true;
    }
    if (event.magnification != 0) {
        dismissEchoCaption();
    }
    const auto r = renderer();
    if (r && beganOrChanged(event.phase)) {
        beginManipulation(*r);
    }
    if (r) {
        // A magnification of 0.2 reaches the camera as 0.2 * 0.65 = 0.13.
        const float zoom =
            DazirCameraOperations::adjustZoom(*r, static_cast<float>(event.magnification) * pinchFactor);
        if (onZoomChanged) {
            onZoomChanged(zoom);
        }
    }
    if (endedOrCancelled(event.phase)) {
        // Cleared even without a renderer, because a flag left set would block all later
        // scrolling.
        isMagnifying_ = false;
        if (r) {
            endManipulation(*r);
        }
    }
    fastFrames();
}

void DazirMetalView::resignFirstResponder()
{
    clearInput();
}

// Keys.

void DazirMetalView::overview()
{
    dismissEchoCaption();
    // Held keys are dropped before the camera retreats, so they cannot steer it away again.
    clearInput();
    if (auto r = renderer()) {
        DazirCameraOperations::retreatToOverview(*r);
    }
    if (onZoomChanged) {
        onZoomChanged(0);
    }
}

bool DazirMetalView::overviewShortcut(const KeyEvent& event)
{
    // Unlike Escape in `keyDown`, this also looks at the window: it declines while a sheet, a
    // focused text field or a visible child window may want the key. False means the key was not
    // taken.
    if (!window_ || !overviewShortcutEnabled || event.keyCode != escapeKey || event.modifiers.shortcut() ||
        !window_->isKey() || window_->hasSheet() || !isRenderingActive_ || window_->textFieldFocused() ||
        window_->childWindowVisible()) {
        return false;
    }
    overview();
    return true;
}

void DazirMetalView::applyHeldKeys(bool shift)
{
    shiftHeld_ = shift;
    if (auto r = renderer()) {
        // Sends the whole set each time, not just the change, so an empty set is what stops the
        // movement.
        const std::vector<std::uint16_t> held(heldKeys_.begin(), heldKeys_.end());
        r->setCameraInput(DazirCameraInput::keys(held, shift));
    }
}

bool DazirMetalView::keyDown(const KeyEvent& event)
{
    if (event.modifiers.shortcut()) {
        return false;
    }
    if (event.keyCode == escapeKey && !overviewShortcutEnabled) {
        return false;
    }
    // The instrument comes before the camera, so a key that plays a note does not also move the
    // view. A note key is taken even when the instrument is not audible, and W is swallowed while
    // the instrument is on.
    if (instrumentEnabled) {
        using Kind = tessavin::WorldMusicInput::Event::Kind;
        const tessavin::WorldMusicInput::Event played = musicInput_.keyDown(event.keyCode, event.isRepeat);
        if (played.kind == Kind::noteOn) {
            if (instrumentAudible && onNoteOn) {
                onNoteOn(played.note);
            }
            return true;
        }
        if (played.kind == Kind::consumed || event.keyCode == travelForwardKey) {
            return true;
        }
    }
    if (event.keyCode == escapeKey) {
        overview();
        return true;
    }
    if (event.keyCode == resetKey || event.keyCode == homeKey) {
        dismissEchoCaption();
        clearInput();
        if (auto r = renderer()) {
            DazirCameraOperations::resetCamera(*r);
        }
        if (onZoomChanged) {
            onZoomChanged(0);
        }
        return true;
    }
    if (DazirCameraInput::isCameraKey(event.keyCode)) {
        dismissEchoCaption();
        // Only the first press inserts the key, so auto-repeat does not nudge the camera again;
        // the held set carries the movement from there.
        const bool firstPress = heldKeys_.insert(event.keyCode).second;
        const auto r = renderer();
        if (firstPress && r) {
            const std::uint16_t one[] = {event.keyCode};
            DazirCameraOperations::nudgeKeyboard(*r, DazirCameraInput::keys(one, event.modifiers.shift));
        }
        applyHeldKeys(event.modifiers.shift);
        fastFrames();
        return true;
    }
    return false;
}

bool DazirMetalView::keyUp(const KeyEvent& event)
{
    // Asked whether or not the instrument is still enabled, so a note that began before it was
    // switched off can still end.
    const tessavin::WorldMusicInput::Event released = musicInput_.keyUp(event.keyCode);
    if (released.kind == tessavin::WorldMusicInput::Event::Kind::noteOff) {
        if (onNoteOff) {
            onNoteOff(released.note);
        }
        return true;
    }
    if (heldKeys_.erase(event.keyCode) == 0) {
        return false;
    }
    applyHeldKeys(event.modifiers.shift);
    return true;
}

void DazirMetalView::flagsChanged(const Modifiers& modifiers)
{
    // `keyDown` refuses keys while a shortcut modifier is down, so the ones already held are let
    // go as well.
    if (modifiers.shortcut()) {
        clearInput();
        return;
    }
    applyHeldKeys(modifiers.shift);
}

} // namespace velmora
