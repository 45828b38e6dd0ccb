// Layout facts: what a laid-out window does not show as written (texts cut or
// broken inside a word, views no one can reach), for tests and the acceptance
// runner to read.
#include "kit/ui/ViewHost.hpp"

#include "kit/ui/ScrollIndicator.hpp"

#include <limits>

namespace kit {
namespace {

// Views a person works.
bool isControl(const Element& e)
{
    switch (e.node->role()) {
    case Role::button:
    case Role::textField:
    case Role::toggle:
    case Role::slider:
    case Role::stepper:
    case Role::picker:
    case Role::link:
    case Role::menu:
        return true;
    default:
        return e.node->isPressable(e);
    }
}

// Views a person reads or works: a cut one is a fault. Groups, images and
// decorations are not judged by themselves.
bool isJudged(const Element& e)
{
    return e.node->role() == Role::text || isControl(e);
}

void gatherTexts(const Element& e, std::string& out)
{
    if (e.node->hidesFromAccessibility())
        return;
    if (const std::string* t = e.node->textContent(e)) {
        if (!out.empty())
            out += ' ';
        out += *t;
    }
    for (const auto& c : e.children)
        gatherTexts(c, out);
}

// Whether `inner` lies within `outer`, give or take the half point a rounded frame may stick out.
bool liesWithin(const Rect& inner, const Rect& outer)
{
    constexpr double slack = 1;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.maxY() <= outer.maxY() + slack;
}

// What a scroll view can bring into its frame: anything along its axis, however far the clips around
// it reach; across it, only what shows in its frame and in those clips.
Rect reachableThrough(const Rect& frame, const Rect& reach, Axis axis)
{
    constexpr double far = std::numeric_limits<double>::max() / 4;
    const Rect across = frame.intersected(reach);
    if (axis == Axis::vertical)
        return {across.x, -far, across.width, 2 * far};
    return {-far, across.y, 2 * far, across.height};
}

struct FactWalk {
    ViewHost& host;
    std::vector<LayoutFact>& out;
    void collect(const Element& e, const Transform& t, double opacity, const Rect& reach,
                 const std::vector<Rect>& bars, const std::string& around);
};

void FactWalk::collect(const Element& e, const Transform& t, double opacity, const Rect& reach,
                       const std::vector<Rect>& bars, const std::string& around)
{
    if (e.node->hidesFromAccessibility())
        return;
    opacity *= e.node->presentedOpacity(e, host);
    if (opacity <= 0.001)
        return;
    ViewInfo said;
    e.node->describe(e, said);
    const std::string& identifier = said.identifier.empty() ? around : said.identifier;
    const Rect frame = t.mapBounds(e.frame);
    const bool visible = frame.width > 0.5 && frame.height > 0.5;
    const auto fact = [&](LayoutFact::Kind kind, std::string text) {
        LayoutFact f;
        f.kind = kind;
        f.key = e.key;
        f.text = std::move(text);
        f.identifier = identifier;
        f.frame = frame;
        f.shown = reach;
        return f;
    };
    if (const TextLayout* shaped = e.node->placedText(e); shaped && visible) {
        const std::string* text = e.node->textContent(e);
        if (shaped->truncated) {
            LayoutFact f = fact(LayoutFact::Kind::elided, text ? *text : std::string());
            f.allowed = e.env->elisionAllowed;
            out.push_back(std::move(f));
        }
        if (shaped->brokeInsideWord)
            out.push_back(fact(LayoutFact::Kind::wordBroken, text ? *text : std::string()));
    }
    // A bar over a field hides the end of what is typed there and the caret with it. (A button keeps
    // its click under a bar, and the bars of sheets that scroll sideways lie over something always.)
    if (visible && e.node->role() == Role::textField) {
        for (const Rect& bar : bars) {
            if (frame.intersected(bar).width > 0.5) {
                std::string texts;
                gatherTexts(e, texts);
                LayoutFact f = fact(LayoutFact::Kind::underScrollBar, texts);
                f.shown = bar;
                out.push_back(std::move(f));
                break;
            }
        }
    }
    // A view out of reach is told once: what it holds is out of reach with it.
    if (visible && isJudged(e) && !liesWithin(frame, reach)) {
        std::string texts;
        gatherTexts(e, texts);
        out.push_back(fact(LayoutFact::Kind::outOfReach, texts));
        std::vector<LayoutFact> inside;
        FactWalk within{host, inside};
        constexpr double far = std::numeric_limits<double>::max() / 4;
        for (std::size_t i = 0; i < e.children.size(); ++i)
            if (e.node->showsChild(e, i))
                within.collect(e.children[i], e.node->drawTransform(e, host).then(t), opacity,
                               {-far, -far, 2 * far, 2 * far}, {}, identifier);
        for (auto& f : inside)
            if (f.kind != LayoutFact::Kind::outOfReach)
                out.push_back(std::move(f));
        return;
    }
    const Transform childT = e.node->drawTransform(e, host).then(t);
    std::vector<Rect> childBars = bars;
    if (const auto bar = shownScrollIndicator(e))
        childBars.push_back(t.mapBounds(*bar));
    Rect childReach = reach;
    if (e.node->isScrollable())
        childReach = reachableThrough(childT.mapBounds(e.frame), reach, e.node->scrollAxis());
    else if (e.node->clipsContent())
        childReach = reach.intersected(childT.mapBounds(e.frame));
    for (std::size_t i = 0; i < e.children.size(); ++i)
        if (e.node->showsChild(e, i))
            collect(e.children[i], childT, opacity, childReach, childBars, identifier);
}

} // namespace

std::vector<LayoutFact> ViewHost::layoutFacts()
{
    ensureUpToDate();
    std::vector<LayoutFact> out;
    const Rect window{0, 0, size_.width, size_.height};
    FactWalk walk{*this, out};
    if (root_)
        walk.collect(*root_, {}, 1, window, {}, {});
    for (const auto& m : modals_)
        walk.collect(m->root, {}, 1, m->body.intersected(window), {}, {});
    for (const auto& p : popovers_)
        walk.collect(p->root, {}, 1, p->body, {}, p->identifier);
    return out;
}

} // namespace kit
