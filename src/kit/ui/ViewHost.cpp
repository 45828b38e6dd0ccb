/*
 * Drives a view tree from state change to painted frame. Changes only mark what is stale; `update`
 * then builds, lays out and runs the callbacks queued by the build, repeating while those ask for
 * more, and `draw` paints the result. Each build has a generation number, and what views keep
 * between builds (states, animation tracks, effects, appearances, remembered values) is stamped
 * with it when used, so that entries a build passed over can be dropped. Animated values are not
 * stored frame by frame: a track holds two ends and a start time, and the value is worked out when
 * it is read.
 */
#include "kit/ui/ViewHost.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/DamageRecorder.hpp"
#include "kit/ui/Stack.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace kit {

namespace {

// Layout, the reported frames and the drawing all use this length, so they agree on where the card
// ends and the arrow begins.
constexpr double arrowLength = 9;
constexpr double arrowHalfWidth = 9;

// The edge the arrow sits on: the one asked for, unless the popover would not
// fit on that side of its anchor and fits better on the other.
Edge placedEdge(Edge requested, const Rect& anchor, double height, double windowHeight)
{
    const double above = anchor.minY() - 4;
    const double below = windowHeight - anchor.maxY() - 4;
    // The other side wins only when it has more room, so a popover that fits on neither side takes
    // the larger one. With 46 points above, 226 below and a height of 109, a request for `bottom`
    // becomes `top`, which puts the card below the anchor.
    if (requested == Edge::bottom)
        return above < height && below > above ? Edge::top : Edge::bottom;
    return below < height && above > below ? Edge::bottom : Edge::top;
}

// A steady clock does not jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void clearCaches(Element& e)
{
    e.cacheCount = 0;
    e.cacheNext = 0;
    e.placed = false;
    for (auto& c : e.children)
        clearCaches(c);
}

// Forgets where everything was placed: the main tree (if it is built), each popover's and each sheet's.
template <class Popovers, class Modals> void clearCaches(Element* root, Popovers& popovers, Modals& modals)
{
    if (root)
        clearCaches(*root);
    for (auto& p : popovers)
        clearCaches(p->root);
    for (auto& m : modals)
        clearCaches(m->root);
}

} // namespace

// The base environment exists from the start, because `environment` dereferences it without a
// check.
ViewHost::ViewHost(std::function<View()> root, std::shared_ptr<TextEngine> text, Clock clock)
    : rootFn_(std::move(root)), text_(std::move(text)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)), baseEnv_(std::make_shared<EnvironmentValues>())
{
}

ViewHost::~ViewHost()
{
    *alive_ = false;
}

void ViewHost::setSize(Size s)
{
    if (s == size_)
        return;
    size_ = s;
    // Cached sizes and placements were worked out for the old window size. The views themselves
    // are unchanged, so a layout is enough and nothing is rebuilt.
    clearCaches(root_.get(), popovers_, modals_);
    needsLayout_ = true;
}

void ViewHost::setEnvironment(EnvironmentValues env)
{
    // A new object replaces the old one instead of changing it: elements already built share the
    // old environment and keep it until they are built again.
    baseEnv_ = std::make_shared<EnvironmentValues>(std::move(env));
    invalidate();
}

void ViewHost::invalidate()
{
    needsBuild_ = true;
}

bool ViewHost::needsFrame() const
{
    // The last term compares with the last drawn moment, not with now. If an animation ends at 5.0
    // and the last frame showed 4.9, a frame is still due at 5.2.
    return needsBuild_ || !dirtyElements_.empty() || needsLayout_ || needsPaint_ || wantsNextFrame_ ||
           drawnAt_ < animatingUntil_;
}

void ViewHost::buildElement(Element& e, const View& view, std::uint64_t key,
                            std::shared_ptr<const EnvironmentValues> env)
{
    e.node = view.nodePointer();
    e.key = key;
    e.env = std::move(env);
    BuildContext ctx(*this);
    // Builds nest, as when a popover's content is built during its anchor's build. The outer key
    // is put back afterwards so that `touch` credits later entries to the right view.
    const std::uint64_t outer = building_;
    building_ = key;
    e.node->build(e, ctx);
    building_ = outer;
    int leaves = e.node->isDrawingLeaf() ? 1 : 0;
    // Adds up the children's own totals without going deeper, so the children have to be complete
    // by now.
    for (const auto& c : e.children)
        leaves += c.drawingLeaves;
    e.drawingLeaves = leaves;
}

void ViewHost::rebuild()
{
    // Must come before the build: entries used during it get the new number, and those left with a
    // lower one are what `forgetUnseen` may drop.
    ++generation_;
    ++stats_.builds;
    // The whole build covers the single views asked for. The lists cleared below are filled again
    // as the build registers popovers, modals and focus watches, and would otherwise hold
    // duplicates.
    dirtyElements_.clear();
    popovers_.clear();
    modals_.clear();
    focusWatches_.clear();
    // Built beside the old tree, since the departures are found by comparing the two.
    auto fresh = std::make_unique<Element>();
    detail::SheetOrder& order = sheetOrder_;
    order.depth = 0;
    order.waited = false;
    order.fromWindow.clear();
    buildElement(*fresh, rootFn_ ? rootFn_() : EmptyView(), hashString("root"), baseEnv_);
    // In front now: the window's first sheet that shows. When none shows while one waited, the sheet in
    // front went with the view that asked for it, its flag still set: the waiting ones come in next build.
    const auto front = std::find_if(modals_.begin(), modals_.end(), [&order](const auto& m) {
        return !m->isAlert && order.fromWindow.count(m->anchorKey) != 0;
    });
    if (front != modals_.end()) {
        order.front = detail::SheetOrder::Front{(*front)->anchorKey, (*front)->binding};
    } else {
        order.front.reset();
        if (order.waited)
            invalidate();
    }
    // Has to run before the old root is released, because leaving views are moved out of it.
    if (root_)
        collectDepartures(*root_, *fresh);
    root_ = std::move(fresh);
    // These animations belonged to the changes this build has just taken in; left here, they would
    // also animate a later, unrelated one.
    stateAnimations_.clear();
    needsLayout_ = true;
    recordingCurrent_ = false;
}

void ViewHost::layout()
{
    if (!root_)
        return;
    ++stats_.layouts;
    recordingCurrent_ = false;
    LayoutContext ctx(*this, *text_);
    // A root larger than the window sticks out equally on both sides: 500 wide in a window of 400
    // starts at x = -50.
    const Size s = ctx.sizeThatFits(*root_, ProposedSize::of(size_));
    // The root is centred in the window, as a window centres its content.
    ctx.place(*root_, {(size_.width - s.width) / 2, (size_.height - s.height) / 2, s.width, s.height});
    layoutModals();
    // Comes after the main tree and the modals, because a popover is positioned from its anchor's
    // frame, and the anchor may lie in either.
    layoutPopovers();
    needsLayout_ = false;
    needsPaint_ = true;
    auto presented = popoverPresentations();
    if (presented != reportedPopovers_) {
        // Stored before the observer is told, so a layout that the observer sets off is compared
        // with the new list and not reported twice.
        reportedPopovers_ = std::move(presented);
        if (popoverObserver_)
            popoverObserver_();
    }
}

std::vector<ViewHost::PopoverPresentation> ViewHost::popoverPresentations() const
{
    std::vector<PopoverPresentation> out;
    for (const auto& p : popovers_) {
        // The card grown by the arrow. A card at y 100 with height 50 gives 100 to 159 with the
        // arrow at the bottom, and 91 to 150 with it at the top.
        Rect f = p->body;
        f.height += arrowLength;
        if (p->edge != Edge::bottom)
            f.y -= arrowLength;
        out.push_back({p->root.key, p->identifier, f, p->edge});
    }
    return out;
}

void ViewHost::layoutPopovers()
{
    LayoutContext ctx(*this, *text_);
    for (auto& p : popovers_) {
        const Element* anchor = findElement(p->anchorKey);
        // Without its anchor the popover points at the middle of the window.
        const Rect a = anchor ? anchor->frame : Rect{size_.width / 2, size_.height / 2, 0, 0};
        const Size s = ctx.sizeThatFits(p->root, {});
        // Centred on the anchor but kept 4 points inside the window: 200 wide around x = 50 would
        // start at -50 and is moved to 4. The inner `max` keeps the upper bound from falling below
        // the lower one when the card is wider than the window, as `std::clamp` requires.
        double x = std::clamp(a.midX() - s.width / 2, 4.0, std::max(4.0, size_.width - s.width - 4));
        p->edge = placedEdge(p->requestedEdge, a, s.height + arrowLength, size_.height);
        double y;
        // The arrow sits on the given edge of the popover, pointing at the anchor.
        if (p->edge == Edge::bottom) {
            y = a.minY() - arrowLength - s.height;
            p->arrowTip = {a.midX(), a.minY()};
        } else {
            y = a.maxY() + arrowLength;
            p->arrowTip = {a.midX(), a.maxY()};
        }
        // Taller than the room on either side: it stays inside the window.
        y = std::clamp(y, arrowLength + 4,
                       std::max(arrowLength + 4, size_.height - s.height - arrowLength - 4));
        p->body = {x, y, s.width, s.height};
        ctx.place(p->root, p->body);
    }
}

void ViewHost::update()
{
    if (!departures_.empty())
        forgetEndedDepartures();
    // Callbacks may change state and so ask for another build. The limit stops a view that
    // invalidates itself on every build from looping for ever; what is left stays marked as stale.
    for (int round = 0; round < 8 && (needsBuild_ || !dirtyElements_.empty()); ++round) {
        // When a subtree cannot be rebuilt alone, the whole tree is built in this same round.
        if (!needsBuild_ && !rebuildSubtrees())
            needsBuild_ = true;
        if (needsBuild_) {
            needsBuild_ = false;
            rebuild();
            layout();
            // Forget what no longer shows: local state, animations, effects, appearances.
            forgetUnseen([](std::uint64_t) { return true; });
        } else {
            // No forgetting here: `rebuildSubtree` has already done it for the part it replaced.
            layout();
        }
        // Taken out of the member first, since a callback may queue others while this loop runs.
        // Those wait for a later round.
        auto callbacks = std::move(afterBuild_);
        afterBuild_.clear();
        for (auto& f : callbacks)
            f();
    }
    if (root_ && layoutAnimatingUntil_ >= 0) {
        // An animated size moves: lay out again at this moment, and once more at its end. The layout is
        // made at the time of the frame being drawn, which a recorded frame pins: only a layout at or past
        // the end is the last one, however late the clock is while an earlier frame is still pinned.
        if (drawTime() >= layoutAnimatingUntil_)
            layoutAnimatingUntil_ = -1;
        // What moves may be inside a sheet or a popover (a scroll view gliding there): they are laid
        // out again too.
        clearCaches(root_.get(), popovers_, modals_);
        needsLayout_ = true;
    }
    if (needsLayout_)
        layout();
    // A layout that found cells to build (lazy stacks) builds them in this update.
    if ((needsBuild_ || !dirtyElements_.empty()) && !updatingAgain_) {
        // The flag lets the nested call do its rounds without nesting once more.
        updatingAgain_ = true;
        update();
        updatingAgain_ = false;
    }
}

bool ViewHost::frame(Canvas& canvas)
{
    if (!needsFrame())
        return false;
    update();
    draw(canvas);
    return true;
}

void ViewHost::draw(Canvas& canvas)
{
    // Callers may draw without going through `frame`, so the tree is brought up to date here too.
    update();
    ++stats_.paints;
    // Read before the pinned time is released, so that a recorded frame is dated by the moment it
    // was recorded at, not by the later clock.
    const double t = drawTime();
    pinnedTime_.reset();
    drawnAt_ = t;
    DrawContext dc(*this, canvas, t);
    // A partial repaint skips views that may ask for frames; the recording heard them.
    if (!dc.region)
        wantsNextFrame_ = false;
    if (root_)
        dc.draw(*root_);
    // Painted back to front: the window's views, the modals, then the popovers.
    drawModals(canvas);
    for (auto& p : popovers_)
        drawPopoverSurface(*p, canvas);
    needsPaint_ = false;
}

void ViewHost::drawPopoverSurface(Popover& p, Canvas& canvas)
{
    Path shape = Path::roundedRect(p.body, 10, true);
    Path arrow;
    // The arrow's base lies 1 point inside the card so the two shapes overlap without a seam. The
    // extra 1 in the tip makes up for it, leaving the arrow 9 points beyond the card.
    const double baseY = p.edge == Edge::bottom ? p.body.maxY() - 1 : p.body.minY() + 1;
    // When the card was pushed sideways to stay in the window, its anchor may lie past the card's
    // side. The arrow then stops with its tip 14 points in, so its base stays 5 points from that
    // side.
    const double tipX = std::clamp(p.arrowTip.x, p.body.minX() + 14, p.body.maxX() - 14);
    arrow.moveTo({tipX - arrowHalfWidth, baseY});
    arrow.lineTo({tipX, p.edge == Edge::bottom ? baseY + arrowLength + 1 : baseY - arrowLength - 1});
    arrow.lineTo({tipX + arrowHalfWidth, baseY});
    arrow.close();
    shape.addPath(arrow);
    const Paint ground = p.background ? *p.background : Paint(Color::rgb(0.16, 0.17, 0.19));
    // A negative inset widens the layer, leaving room for the arrow and the shadow around the
    // card. Card and arrow are one shape in it and cast one shadow; the content is drawn after the
    // layer has ended.
    canvas.beginLayer(p.body.insetBy(-30, -30));
    canvas.fill(shape, ground, p.body);
    LayerEffect fx;
    fx.shadow = Shadow{Color::black(0.35), 8, 0, 3};
    canvas.endLayer(fx);
    DrawContext dc(*this, canvas, drawTime());
    dc.draw(p.root);
}

void ViewHost::drawPopover(std::uint64_t key, Canvas& canvas)
{
    update();
    for (auto& p : popovers_) {
        if (p->root.key != key)
            continue;
        // The same top-left corner as the frame in `popoverPresentations`: an arrow on top begins
        // above the card. An unknown key draws nothing.
        const Rect f = p->edge == Edge::bottom ? p->body : p->body.offsetBy(0, -arrowLength);
        canvas.save();
        canvas.concat(Transform::translation(-f.x, -f.y));
        drawPopoverSurface(*p, canvas);
        canvas.restore();
        return;
    }
}

void ViewHost::dismissPopover(std::uint64_t key)
{
    // Only the flag is turned off here; the list of popovers is made anew by the rebuild asked for
    // below.
    for (auto& p : popovers_)
        if (p->root.key == key && p->binding.set)
            p->binding.set(false);
    invalidate();
}

void ViewHost::withAnimation(std::optional<Animation> animation, const std::function<void()>& body)
{
    // Saved and put back so that calls can nest. An empty animation inside a transaction means "do
    // not animate", which differs from being outside one.
    const auto saved = transaction_;
    const bool savedIn = inTransaction_;
    transaction_ = animation;
    inTransaction_ = true;
    body();
    transaction_ = saved;
    inTransaction_ = savedIn;
}

void ViewHost::stateChanged(std::uint64_t key)
{
    if (inTransaction_) {
        if (transaction_)
            stateAnimations_.insert_or_assign(key, *transaction_);
        else
            stateAnimations_.erase(key);
    }
    // With a known owner only that view is built again; an unclaimed or unknown state takes a
    // whole rebuild.
    auto it = states_.find(key);
    if (it != states_.end() && it->second.owner)
        invalidateElement(it->second.owner);
    else
        invalidate();
}

void ViewHost::claimState(std::uint64_t key, std::uint64_t owner)
{
    // The state must have its slot already; a claim on an unknown key is dropped.
    auto it = states_.find(key);
    if (it != states_.end())
        it->second.owner = owner;
}

std::optional<Animation> ViewHost::animationForState(std::uint64_t key) const
{
    auto it = stateAnimations_.find(key);
    if (it == stateAnimations_.end())
        return std::nullopt;
    return it->second;
}

void ViewHost::setAnimatableTarget(std::uint64_t key, const std::vector<double>& target,
                                   const std::optional<Animation>& animation)
{
    auto it = anims_.find(key);
    if (it == anims_.end()) {
        // A value seen for the first time starts at rest on its target, so nothing animates in
        // from nowhere.
        touch(anims_.emplace(key, AnimTrack{target, target, 0, std::nullopt}).first->second);
        return;
    }
    AnimTrack& t = it->second;
    // Stamped even when the target is unchanged, or the track would be forgotten after this build.
    // An equal target leaves a running animation alone.
    touch(t);
    if (t.to == target)
        return;
    const double now = clock_();
    if (animation) {
        // Read before the target and start below are overwritten. A move from 0 to 10 that is
        // turned back while it shows 5 goes on from 5 without a jump.
        t.from = presented(key, target);
        t.to = target;
        t.start = now + animation->delaySeconds();
        t.animation = animation;
        animatingUntil_ = std::max(animatingUntil_, t.start + animation->settleTime());
    } else {
        t.from = t.to = target;
        t.animation.reset();
    }
}

std::vector<double> ViewHost::presented(std::uint64_t key, const std::vector<double>& fallback) const
{
    auto it = anims_.find(key);
    if (it == anims_.end())
        return fallback;
    const AnimTrack& t = it->second;
    if (!t.animation)
        return t.to;
    const double now = drawTime();
    if (now < t.start)
        return t.from;
    const double elapsed = now - t.start;
    if (elapsed >= t.animation->settleTime())
        return t.to;
    // From 2 to 10 at progress 0.25 gives 4. A component that has no starting value stands at its
    // target throughout.
    const double p = t.animation->progress(elapsed);
    std::vector<double> v(t.to.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double f = i < t.from.size() ? t.from[i] : t.to[i];
        v[i] = f + (t.to[i] - f) * p;
    }
    return v;
}

bool ViewHost::isAnimating(std::uint64_t key) const
{
    auto it = anims_.find(key);
    if (it == anims_.end() || !it->second.animation)
        return false;
    const AnimTrack& t = it->second;
    // The animation stays in the track after it ends, so the time decides. A delay still running
    // counts as animating.
    return drawTime() < t.start + t.animation->settleTime();
}

ViewHost::EffectTrack& ViewHost::effectTrack(std::uint64_t key)
{
    // Creates the track on first use. The reference holds while other tracks are added, but not
    // once this one is forgotten.
    auto& t = effects_[key];
    touch(t);
    return t;
}

void ViewHost::noteAppear(std::uint64_t key, std::function<void()> onAppear,
                          std::function<void()> onDisappear)
{
    auto it = appeared_.find(key);
    if (it == appeared_.end()) {
        // An entry exists for as long as builds keep noting the view. Once `forgetUnseen` has
        // erased it, the view's return counts as a new appearance.
        touch(appeared_.emplace(key, AppearEntry{std::move(onDisappear)}).first->second);
        if (onAppear)
            afterBuild_.push_back(std::move(onAppear));
        return;
    }
    touch(it->second);
    // Replaced on each build, so the action run at the end is the one from the latest build.
    it->second.onDisappear = std::move(onDisappear);
}

bool ViewHost::noteChange(std::uint64_t key, const std::any& value,
                          const std::function<bool(const std::any&, const std::any&)>& equal, std::any* old)
{
    auto it = changes_.find(key);
    if (it == changes_.end()) {
        // The first value seen is only remembered; there is nothing yet that it could have changed
        // from.
        touch(changes_.emplace(key, ChangeEntry{value}).first->second);
        return false;
    }
    touch(it->second);
    if (equal(it->second.value, value))
        return false;
    if (old)
        *old = it->second.value;
    it->second.value = value;
    return true;
}

void ViewHost::registerPopover(const Element& anchor, Binding<bool> binding, Edge edge, View content,
                               std::optional<Paint> background)
{
    auto p = std::make_unique<Popover>();
    p->anchorKey = anchor.key;
    p->binding = std::move(binding);
    p->requestedEdge = edge;
    p->edge = edge;
    p->background = std::move(background);
    // Popovers are drawn in the dark appearance whatever the window's.
    auto env = std::make_shared<EnvironmentValues>(*anchor.env);
    env->colorScheme = ColorScheme::dark;
    env->foreground.reset();
    // The key is derived from the anchor's, so the content keeps its identity, and with it its
    // local state, from build to build.
    buildElement(p->root, content, hashCombine(anchor.key, hashString("popover")), std::move(env));
    // Named after the control it explains, so a test or the acceptance mode can find it.
    std::function<std::string(const Element&)> named = [&](const Element& e) -> std::string {
        ViewInfo info;
        // The first identifier met counts, the anchor's own before those inside it: "save" gives
        // "save.popover".
        e.node->describe(e, info);
        if (!info.identifier.empty())
            return info.identifier;
        for (const auto& c : e.children)
            if (auto n = named(c); !n.empty())
                return n;
        return {};
    };
    const std::string anchorName = named(anchor);
    p->identifier = anchorName.empty() ? "popover" : anchorName + ".popover";
    popovers_.push_back(std::move(p));
}

const Element* ViewHost::findElement(std::uint64_t key) const
{
    std::function<const Element*(const Element&)> walk = [&](const Element& e) -> const Element* {
        if (e.key == key)
            return &e;
        for (const auto& c : e.children)
            if (const Element* f = walk(c))
                return f;
        return nullptr;
    };
    // Popovers and modals are searched before the window's own tree. The pointer leads into the
    // live tree, so a rebuild can leave it dangling.
    for (const auto& p : popovers_)
        if (const Element* f = walk(p->root))
            return f;
    for (const auto& m : modals_)
        if (const Element* f = walk(m->root))
            return f;
    return root_ ? walk(*root_) : nullptr;
}

void ViewHost::ensureUpToDate()
{
    // A pending repaint alone does not count, since those who ask need only a current tree and its
    // frames. Sizes still animating do, because the frames move with time.
    if (needsBuild_ || !dirtyElements_.empty() || needsLayout_ || !root_ || layoutAnimatingUntil_ >= 0)
        update();
}

} // namespace kit
