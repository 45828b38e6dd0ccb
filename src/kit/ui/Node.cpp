/*
 * Carries building, layout and drawing down the element tree: a context calls an element's node,
 * and the node calls the context back for its children. Keys are derived from the parent's key, so
 * an element's identity depends on the path above it. Layout reuses sizes and placements kept in
 * the element, and drawing keeps the transform to window points up to date so that a repaint
 * region can be mapped into local coordinates. The `Node` defaults hand each step on to the
 * children.
 */
#include "kit/ui/Node.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/DamageRecorder.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {

std::uint64_t hashString(const std::string& s)
{
    std::uint64_t h = 1469598103934665603ULL;
    // Unsigned, so bytes above 127 are not sign-extended into the upper bits of the hash.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

void BuildContext::buildChild(Element& parent, const View& view, std::size_t index,
                              std::shared_ptr<const EnvironmentValues> env)
{
    const Node& n = view.node();
    std::uint64_t key;
    // An explicit id replaces both index and kind in the key, so the view keeps its identity when
    // it moves among its siblings; siblings sharing an id would share a key.
    if (const std::string* id = n.explicitId())
        key = hashCombine(hashCombine(parent.key, 0x1d), hashString(*id));
    else
        key = hashCombine(hashCombine(parent.key, index), n.kindHash());
    Element& child = parent.children.emplace_back();
    host.buildElement(child, view, key, std::move(env));
}

void BuildContext::buildChildren(Element& parent, const std::vector<View>& views)
{
    parent.children.reserve(views.size());
    for (std::size_t i = 0; i < views.size(); ++i)
        buildChild(parent, views[i], i, parent.env);
}

Size LayoutContext::sizeThatFits(Element& e, ProposedSize p)
{
    for (int i = 0; i < e.cacheCount; ++i)
        if (e.cache[std::size_t(i)].proposal == p)
            return e.cache[std::size_t(i)].size;
    const Size s = e.node->sizeThatFits(e, p, *this);
    auto& slot = e.cache[std::size_t(e.cacheNext)];
    slot = {p, s};
    // The cache is a ring: with its six entries full, the next new proposal overwrites the oldest.
    e.cacheNext = (e.cacheNext + 1) % int(e.cache.size());
    e.cacheCount = std::min<int>(e.cacheCount + 1, int(e.cache.size()));
    return s;
}

void LayoutContext::place(Element& e, const Rect& r)
{
    if (e.placed && e.frame == r)
        return;
    e.frame = r;
    e.node->place(e, r, *this);
    e.placed = true;
}

double LayoutContext::baseline(Element& e, Size s, bool first)
{
    return e.node->baseline(e, s, first, *this);
}

DrawContext::DrawContext(ViewHost& host, Canvas& canvas, double now)
    : host(host), canvas(canvas), now(now), region(host.drawingRegion()), recorder(host.damageRecording())
{
}

std::optional<Rect> DrawContext::visibleRect() const
{
    if (!region)
        return std::nullopt;
    const auto inverse = transform_.inverted();
    // A transform without an inverse, such as a scale to zero, gives a default rectangle; an
    // absent one would mean that everything draws.
    if (!inverse)
        return Rect{};
    return inverse->mapBounds(*region);
}

Rect DrawContext::windowRect() const
{
    const Rect window{0, 0, host.size().width, host.size().height};
    const auto inverse = transform_.inverted();
    return inverse ? inverse->mapBounds(window) : Rect{};
}

void DrawContext::draw(const Element& e)
{
    // Skipped before the recorder enters the element, so that enter and leave stay paired.
    if (region && !host.drewNear(e.key, *region))
        return;
    if (recorder)
        recorder->enterElement(e.key);
    const Transform t = e.node->drawTransform(e, host);
    if (t.isIdentity()) {
        e.node->draw(e, *this);
    } else {
        canvas.save();
        canvas.concat(t);
        const Transform outer = transform_;
        // A point goes through the element's own transform first, then the outer one: with an
        // offset of 10 inside a scale of 2, 0 lands at 20.
        transform_ = t.then(transform_);
        e.node->draw(e, *this);
        transform_ = outer;
        canvas.restore();
    }
    // Drawn after the element's transform is undone, so in its parent's coordinates, but still
    // before the recorder leaves the element.
    if (host.hasDepartures())
        host.drawDepartures(e.key, *this);
    if (recorder)
        recorder->leaveElement();
}

void DrawContext::drawWith(const Element& e, const Transform& t, const std::function<void()>& body)
{
    if (region && !host.drewNear(e.key, *region))
        return;
    if (recorder)
        recorder->enterElement(e.key);
    // Uses the given transform in place of the node's `drawTransform`, and saves and restores even
    // when it is the identity.
    canvas.save();
    canvas.concat(t);
    const Transform outer = transform_;
    transform_ = t.then(transform_);
    body();
    transform_ = outer;
    canvas.restore();
    if (recorder)
        recorder->leaveElement();
}

void DrawContext::drawChildren(const Element& e)
{
    for (const auto& c : e.children)
        draw(c);
}

void Node::build(Element& e, BuildContext& ctx) const
{
    ctx.buildChildren(e, children);
}

Size Node::sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const
{
    if (e.children.empty())
        return {0, 0};
    return ctx.sizeThatFits(e.children.front(), p);
}

void Node::place(Element& e, const Rect& r, LayoutContext& ctx) const
{
    for (auto& c : e.children)
        ctx.place(c, r);
}

double Node::baseline(Element& e, Size s, bool first, LayoutContext& ctx) const
{
    // Modifiers that leave layout alone report their child's baseline.
    if (e.children.empty())
        return s.height;
    return ctx.baseline(e.children.front(), s, first);
}

void Node::draw(const Element& e, DrawContext& ctx) const
{
    ctx.drawChildren(e);
}

void ModifierNode::build(Element& e, BuildContext& ctx) const
{
    if (!changesEnvironment()) {
        ctx.buildChild(e, children.front(), 0, e.env);
    } else {
        // Works on a copy, as the environment is shared: the changes reach only this child's
        // subtree, not the modifier itself or its siblings.
        auto env = std::make_shared<EnvironmentValues>(*e.env);
        modifyEnvironment(*env, e, ctx);
        ctx.buildChild(e, children.front(), 0, std::move(env));
    }
    // Read only once the child is built, so that a priority set deep inside passes out through
    // nested modifiers to the stack around them.
    e.layoutPriority = e.children.front().layoutPriority;
}

} // namespace kit
