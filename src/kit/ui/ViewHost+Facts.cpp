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

// Whether `inner` lies between the side edges of `outer`, with the same give.
bool liesAcross(const Rect& inner, const Rect& outer)
{
    constexpr double slack = 1;
    return inner.x >= outer.x - slack && inner.maxX() <= outer.maxX() + slack;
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

// Takes the bars that lie over `shown` (what the clips around a view let show of it) out of `bars` and
// tells the first of them.
template <typename MakeFact>
void reportUnderBar(const Element& e, const Rect& shown, const MakeFact& fact, std::vector<Rect>& bars,
                    std::vector<LayoutFact>& out)
{
    constexpr double touch = 0.5;
    const auto over = [&](const Rect& bar) {
        const Rect both = shown.intersected(bar);
        return both.width > touch && both.height > touch;
    };
    const auto first = std::find_if(bars.begin(), bars.end(), over);
    if (first == bars.end())
        return;
    std::string texts;
    gatherTexts(e, texts);
    LayoutFact f = fact(LayoutFact::Kind::underScrollBar, texts);
    f.shown = *first;
    out.push_back(std::move(f));
    bars.erase(std::remove_if(bars.begin(), bars.end(), over), bars.end());
}

// A scroll view with more below its edge and no sign of it: told with the first texts it holds, for a
// person to find it by.
template <typename MakeFact> LayoutFact unseenScroll(const Element& e, const MakeFact& fact)
{
    constexpr std::size_t shortText = 60;
    std::string texts;
    gatherTexts(e, texts);
    if (texts.size() > shortText) {
        std::size_t cut = shortText;
        while (cut > 0 && (static_cast<unsigned char>(texts[cut]) & 0xC0) == 0x80)
            --cut;
        texts = texts.substr(0, cut) + "…";
    }
    return fact(LayoutFact::Kind::scrollsUnseen, texts);
}

struct FactWalk {
    ViewHost& host;
    std::vector<LayoutFact>& out;
    std::vector<DrawnText>* drawn = nullptr; // absent: overlaps are not looked for
    // What shows of the window through the scroll views and clips around the view being walked.
    Rect sight;
    // What the innermost sideways scroll view around shows before it is scrolled, and whether it scrolls
    // sideways on purpose; absent: no such scroll view around.
    std::optional<Rect> sideways = std::nullopt;
    bool sidewaysIntended = false;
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
    // A bar drawn over a text or a control hides a letter, a digit or an edge of it: told once for the
    // outermost view it lies over, not again for the texts inside that view.
    std::vector<Rect> barsInside = bars;
    if (visible && isJudged(e))
        reportUnderBar(e, frame.intersected(sight), fact, barsInside, out);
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
    // Within reach, but only by scrolling sideways: a person scrolls up and down to find things, rarely
    // across, so a card wider than its window hides whatever lies past its side edge. Told once: what
    // the view holds lies beyond the edge with it.
    const std::optional<Rect> sidewaysAround = sideways;
    const bool sidewaysIntendedAround = sidewaysIntended;
    if (visible && isJudged(e) && sideways && !liesAcross(frame, *sideways)) {
        std::string texts;
        gatherTexts(e, texts);
        LayoutFact f = fact(LayoutFact::Kind::onlySideways, texts);
        f.shown = *sideways;
        f.allowed = sidewaysIntended;
        out.push_back(std::move(f));
        sideways.reset();
    }
    const Transform childT = e.node->drawTransform(e, host).then(t);
    std::vector<Rect> childBars = std::move(barsInside);
    if (const auto bar = shownScrollIndicator(e))
        childBars.push_back(t.mapBounds(*bar));
    if (visible && scrollsUnseen(e))
        out.push_back(unseenScroll(e, fact));
    Rect childReach = reach;
    const Rect sightAround = sight;
    if (e.node->isScrollable())
        childReach = reachableThrough(childT.mapBounds(e.frame), reach, e.node->scrollAxis());
    else if (e.node->clipsContent())
        childReach = reach.intersected(childT.mapBounds(e.frame));
    if (e.node->isScrollable() || e.node->clipsContent())
        sight = sight.intersected(childT.mapBounds(e.frame));
    if (e.node->isScrollable() && e.node->scrollAxis() == Axis::horizontal) {
        sideways = sight;
        sidewaysIntended = e.env->sidewaysScrollIntended;
    }
    for (std::size_t i = 0; i < e.children.size(); ++i)
        if (e.node->showsChild(e, i))
            collect(e.children[i], childT, opacity, childReach, childBars, identifier);
    sight = sightAround;
    sideways = sidewaysAround;
    sidewaysIntended = sidewaysIntendedAround;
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
