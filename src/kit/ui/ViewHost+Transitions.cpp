// Views leaving with an animated change stay drawn, as departures, until
// their removal transition ends; arriving ones start from their absent look.
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Transition.hpp"
#include "kit/ui/ViewHost.hpp"

#include <unordered_map>

namespace kit {

namespace {

void indexKeys(const Element& e, std::unordered_map<std::uint64_t, const Element*>& out)
{
    // The first element found under a key is the one kept. The pointers lead into the tree itself,
    // so the map is good only while that tree stays where it is.
    out.emplace(e.key, &e);
    for (const auto& c : e.children)
        indexKeys(c, out);
}

} // namespace

void ViewHost::noteTransition(const Element& e, std::uint64_t progressKey)
{
    hasTransitions_ = true;
    const auto animation = e.env->reduceMotion ? std::nullopt : e.env->animation;
    // A view present at the first build is simply there; one that arrives
    // with an animated change comes in from its absent look.
    if (generation_ > 1 && animation && !anims_.count(progressKey))
        setAnimatableTarget(progressKey, {0}, std::nullopt);
    // For an arriving view the track set to 0 above now moves to 1. Without that first call the
    // track would be created at 1 and nothing would move.
    setAnimatableTarget(progressKey, {1}, animation);
}

void ViewHost::collectDepartures(Element& old, const Element& fresh)
{
    if (!hasTransitions_)
        return;
    std::unordered_map<std::uint64_t, const Element*> present;
    indexKeys(fresh, present);
    // A view that came back is in the new tree again; keeping its departure would draw it twice.
    std::erase_if(departures_, [&](const Departure& d) { return present.count(d.element.key) != 0; });
    const double now = clock_();
    std::function<void(Element&)> walk = [&](Element& parent) {
        for (auto& child : parent.children) {
            const Transition* t = child.node ? child.node->transition() : nullptr;
            if (!t || present.count(child.key)) {
                // This view stays or has no transition, but something inside it may still leave
                // with one.
                walk(child);
                continue;
            }
            // The parent's new environment says whether the change is animated. With the parent
            // gone too, or no animation there, the view vanishes at once.
            auto it = present.find(parent.key);
            if (it == present.end() || it->second->env->reduceMotion || !it->second->env->animation)
                continue;
            const Animation a = *it->second->env->animation;
            const double start = now + a.delaySeconds();
            requestContinuousFrames(start + a.settleTime());
            // The element is moved out of the old tree, which the callers replace right after
            // this.
            departures_.push_back({std::move(child), parent.key, *t, a, start});
        }
    };
    walk(old);
}

void ViewHost::drawDepartures(std::uint64_t parentKey, DrawContext& ctx)
{
    const double now = drawTime();
    for (const Departure& d : departures_) {
        if (d.parentKey != parentKey)
            continue;
        const double elapsed = now - d.start;
        if (elapsed >= d.animation.settleTime())
            continue;
        // Stays 1 during the delay, then runs down: an animation progress of 0.25 gives 0.75.
        const double progress = elapsed <= 0 ? 1 : 1 - d.animation.progress(elapsed);
        ctx.drawWith(d.element, transitionTransform(d.element, d.transition, progress),
                     [&] { drawFaded(d.element, ctx, transitionOpacity(d.transition, progress)); });
    }
}

void ViewHost::forgetEndedDepartures()
{
    const double now = clock_();
    std::erase_if(departures_,
                  [now](const Departure& d) { return now - d.start >= d.animation.settleTime(); });
}

} // namespace kit
