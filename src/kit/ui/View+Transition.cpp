// Insertion and removal transitions: a view that arrives or leaves with an
// animated change moves between its absent look and its own.
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Transition.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>

namespace kit {

namespace {

// Draws a view somewhere between its absent look at progress 0 and its own look at 1. Build
// reports the transition to the host under the key made here, and the draw, transform and opacity
// hooks read progress back under that same key, so they stay in step. The looks themselves come
// from two free functions that depend only on their arguments.
std::uint64_t progressKey(const Element& e)
{
    return hashCombine(e.key, hashString("transition"));
}

class TransitionNode final : public ModifierNode {
  public:
    TransitionNode(View c, Transition t) : ModifierNode(std::move(c)), look(t) {}
    Transition look;
    const Transition* transition() const override { return &look; }
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        ctx.host.noteTransition(e, progressKey(e));
    }
    double progress(const Element& e, ViewHost& host) const
    {
        // An overshooting animation is cut to the range, so 1.1 counts as fully arrived.
        return std::clamp(host.presented(progressKey(e), {1})[0], 0.0, 1.0);
    }
    Transform drawTransform(const Element& e, ViewHost& host) const override
    {
        return transitionTransform(e, look, progress(e, host));
    }
    double presentedOpacity(const Element& e, ViewHost& host) const override
    {
        return transitionOpacity(look, progress(e, host));
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        drawFaded(e, ctx, transitionOpacity(look, progress(e, ctx.host)));
    }
};

} // namespace

Transform transitionTransform(const Element& e, const Transition& t, double progress)
{
    const double away = 1 - progress;
    if (away <= 0)
        return {};
    const Size d = t.displacement(e.frame);
    // With a scale of 0.5 and progress 0.25, away is 0.75 and s is 0.625; a displacement of 40
    // becomes 30.
    const double s = 1 + (t.scale - 1) * away;
    // Scaling comes first and about the centre, so the shift that follows is not scaled.
    return Transform::about(e.frame.center(), Transform::scaling(s, s))
        .then(Transform::translation(d.width * away, d.height * away));
}

double transitionOpacity(const Transition& t, double progress)
{
    // An absent opacity of 0 at progress 0.25 gives 0.25.
    return std::clamp(1 + (t.opacity - 1) * (1 - progress), 0.0, 1.0);
}

View View::transition(const Transition& transition) const
{
    return View(std::make_shared<TransitionNode>(*this, transition));
}

} // namespace kit
