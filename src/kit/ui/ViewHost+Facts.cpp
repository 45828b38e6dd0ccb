// Layout facts: what a laid-out window does not show as written (texts cut or
// broken inside a word, views no one can reach), for tests and the acceptance
// runner to read.
#include "kit/ui/ViewHost.hpp"

#include "kit/ui/AccessibleReading.hpp"
#include "kit/ui/ScrollIndicator.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace kit {
namespace {

// Views a person works (a progress bar is only watched).
bool isControl(const Element& e)
{
    const Role role = e.node->role();
    return (isControlRole(role) && role != Role::progress) || e.node->isPressable(e);
}

// Views a person reads or works: a cut one is a fault. Groups, images and
// decorations are not judged by themselves.
bool isJudged(const Element& e)
{
    return e.node->role() == Role::text || isControl(e);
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

// A text as it shows: the part of its line box that its clips let through.
struct DrawnText {
    Rect shown;
    std::string text;
    std::string identifier;
    std::uint64_t key = 0;
    Rect frame;
    bool overlayIntended = false;
};

// A fact about a drawn text, with the rectangle it is told against.
LayoutFact factAbout(const DrawnText& t, LayoutFact::Kind kind, const Rect& against)
{
    LayoutFact f;
    f.kind = kind;
    f.key = t.key;
    f.text = t.text;
    f.identifier = t.identifier;
    f.frame = t.frame;
    f.shown = against;
    return f;
}

// Two texts of one layer drawn over each other, unless one of them lies over the other on purpose. Line
// boxes that only touch (a descender reaching into the next line's box) are no overlap.
void reportOverlaps(const std::vector<DrawnText>& drawn, std::vector<LayoutFact>& out)
{
    constexpr double touch = 2;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const DrawnText& a = drawn[i];
            const DrawnText& b = drawn[j];
            if (a.overlayIntended || b.overlayIntended)
                continue;
            const Rect both = a.shown.intersected(b.shown);
            if (both.width <= touch || both.height <= touch)
                continue;
            LayoutFact f = factAbout(a, LayoutFact::Kind::overlap, b.frame);
            f.other =
                (b.identifier.empty() ? std::string() : "[" + b.identifier + "] ") + "\"" + b.text + "\"";
            out.push_back(std::move(f));
        }
    }
}

// Texts of a lower layer that a sheet's bottom edge slices across: the lower part of the line shows
// under the card, as if through it. A text wholly under the sheet or wholly beside it is no fault, nor
// one its side edge cuts (the window goes on beside a sheet), nor the sliver of a line's foot under it.
void reportCutBySheet(const std::vector<DrawnText>& below, const Rect& sheet, std::vector<LayoutFact>& out)
{
    constexpr double touch = 2;
    for (const DrawnText& t : below) {
        const Rect both = t.shown.intersected(sheet);
        const double showing = t.shown.maxY() - sheet.maxY();
        if (both.width <= touch || both.height <= touch || showing < std::max(touch, t.shown.height / 3))
            continue;
        out.push_back(factAbout(t, LayoutFact::Kind::cutBySheet, sheet));
    }
}

struct FactWalk {
    ViewHost& host;
    std::vector<LayoutFact>& out;
    std::vector<DrawnText>* drawn = nullptr; // absent: overlaps are not looked for
    // What shows of the window through the scroll views and clips around the view being walked.
    Rect sight;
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
        if (shaped->lineCount > 1 && e.env->singleLineIntended)
            out.push_back(fact(LayoutFact::Kind::wrapped, text ? *text : std::string()));
        const Rect shown = frame.intersected(sight);
        if (drawn && text && !text->empty() && shown.width > 0.5 && shown.height > 0.5)
            drawn->push_back({shown, *text, identifier, e.key, frame, e.env->overlayIntended});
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
        FactWalk within{host, inside, nullptr, {}};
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
    const Rect sightAround = sight;
    if (e.node->isScrollable())
        childReach = reachableThrough(childT.mapBounds(e.frame), reach, e.node->scrollAxis());
    else if (e.node->clipsContent())
        childReach = reach.intersected(childT.mapBounds(e.frame));
    if (e.node->isScrollable() || e.node->clipsContent())
        sight = sight.intersected(childT.mapBounds(e.frame));
    for (std::size_t i = 0; i < e.children.size(); ++i)
        if (e.node->showsChild(e, i))
            collect(e.children[i], childT, opacity, childReach, childBars, identifier);
    sight = sightAround;
}

} // namespace

std::vector<LayoutFact> ViewHost::layoutFacts()
{
    ensureUpToDate();
    std::vector<LayoutFact> out;
    const Rect window{0, 0, size_.width, size_.height};
    // Each layer (the window's tree, each sheet, each popover) covers the ones below it on purpose:
    // overlaps are looked for inside one layer, and across layers only where a sheet's edge slices a
    // text beneath it.
    std::vector<DrawnText> below;
    const auto layer = [&](const Element& root, const Rect& reach, const std::string& around,
                           std::optional<Rect> sheet) {
        std::vector<DrawnText> drawn;
        FactWalk walk{*this, out, &drawn, reach};
        walk.collect(root, {}, 1, reach, {}, around);
        reportOverlaps(drawn, out);
        if (sheet)
            reportCutBySheet(below, *sheet, out);
        below.insert(below.end(), drawn.begin(), drawn.end());
    };
    if (root_)
        layer(*root_, window, {}, std::nullopt);
    for (const auto& m : modals_) {
        const Rect body = m->body.intersected(window);
        layer(m->root, body, {}, m->isAlert ? std::nullopt : std::optional<Rect>(body));
    }
    for (const auto& p : popovers_)
        layer(p->root, p->body, p->identifier, std::nullopt);
    return out;
}

} // namespace kit
