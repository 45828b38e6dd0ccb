// Pointer gestures: a drag with its start, translation and end, the pointer's
// place while it hovers, and a secondary (right) click for context menus.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>

namespace kit {
namespace {

// Turns pointer events into gesture callbacks. A drag keeps its start point and began flag in a
// DragTrack held by the host, so they outlast a node that is replaced while the pointer is down. A
// press resets the track, movement decides when the drag begins, and the release reads the result.
// Secondary clicks and hover points need no such state and go straight to their callbacks.
struct DragTrack {
    Point start;
    bool began = false;
};

class DragNode final : public ModifierNode {
  public:
    DragNode(View c, DragGesture g) : ModifierNode(std::move(c)), gesture(std::move(g)) {}
    DragGesture gesture;

    bool tracksPointer(const Element& e) const override { return e.env->isEnabled; }
    static DragTrack& track(const Element& e, ViewHost& host)
    {
        // The pointer hooks share this one slot, and the returned reference changes the host's
        // copy. Mixing in the hashed name separates it from other state under the element's key.
        return host.stateSlot<DragTrack>(hashCombine(e.key, hashString("drag")), [] { return DragTrack{}; });
    }
    static DragValue value(const DragTrack& t, Point p)
    {
        // The translation is measured from the press, not from the last event: start (10, 20) and
        // p (13, 24) give (3, 4).
        return {t.start, p, {p.x - t.start.x, p.y - t.start.y}};
    }
    void pointerDown(const Element& e, Point p, int, ViewHost& host) const override
    {
        track(e, host) = DragTrack{p, false};
        // With no minimum distance the drag begins at the press itself, so onChanged runs once
        // with a zero translation before any movement.
        if (gesture.minimumDistance <= 0)
            pointerDragged(e, p, host);
    }
    void pointerDragged(const Element& e, Point p, ViewHost& host) const override
    {
        DragTrack& t = track(e, host);
        const DragValue v = value(t, p);
        // With a minimum of 5, a move of (3, 3) is about 4.24 and waits, while (3, 4) is exactly 5
        // and begins. Once begun, the drag goes on even if the pointer returns to its start.
        if (!t.began && std::hypot(v.translation.width, v.translation.height) < gesture.minimumDistance)
            return;
        t.began = true;
        if (gesture.onChanged)
            gesture.onChanged(v);
    }
    void pointerUp(const Element& e, Point p, ViewHost& host) const override
    {
        const DragTrack t = track(e, host);
        // A press that never passed the minimum ends silently; the release point itself is not
        // tested against it.
        if (t.began && gesture.onEnded)
            gesture.onEnded(value(t, p));
    }
};

class SecondaryClickNode final : public ModifierNode {
  public:
    SecondaryClickNode(View c, std::function<void(Point)> a)
        : ModifierNode(std::move(c)), action(std::move(a))
    {
    }
    std::function<void(Point)> action;
    bool takesSecondaryClick(const Element& e) const override { return e.env->isEnabled; }
    void secondaryClick(const Element&, Point p, ViewHost&) const override
    {
        if (action)
            action(p);
    }
};

class ContinuousHoverNode final : public ModifierNode {
  public:
    ContinuousHoverNode(View c, std::function<void(std::optional<Point>)> a)
        : ModifierNode(std::move(c)), action(std::move(a))
    {
    }
    std::function<void(std::optional<Point>)> action;
    bool tracksHover() const override { return true; }
    bool tracksHoverLocation() const override { return true; }
    void hoverMoved(const Element&, std::optional<Point> p) const override
    {
        if (action)
            action(p);
    }
};

} // namespace

View View::gesture(DragGesture drag) const
{
    return View(std::make_shared<DragNode>(*this, std::move(drag)));
}

View View::onSecondaryClick(std::function<void(Point)> action) const
{
    return View(std::make_shared<SecondaryClickNode>(*this, std::move(action)));
}

View View::onContinuousHover(std::function<void(std::optional<Point>)> action) const
{
    return View(std::make_shared<ContinuousHoverNode>(*this, std::move(action)));
}

} // namespace kit
