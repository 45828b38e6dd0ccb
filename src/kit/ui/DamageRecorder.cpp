#include "kit/ui/DamageRecorder.hpp"

#include "kit/ui/DrawingDigest.hpp"
#include "kit/ui/Node.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>

namespace kit {

namespace {

// Antialiasing reaches a little past a shape's outline.
constexpr double antialiasMargin = 2;

// Whole points outward, so a repaint covers every pixel a change touched.
Rect roundedOut(const Rect& r)
{
    const double l = std::floor(r.x), t = std::floor(r.y);
    return {l, t, std::ceil(r.maxX()) - l, std::ceil(r.maxY()) - t};
}

bool within(const Rect& inner, const Rect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

// The faintest alpha a paint lays down anywhere.
double leastAlpha(const Paint& paint)
{
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Color>) {
                return v.alpha;
            } else {
                double least = v.stops.empty() ? 0.0 : 1.0;
                for (const GradientStop& s : v.stops)
                    least = std::min(least, s.color.alpha);
                return least;
            }
        },
        paint.value);
}

bool isOpaque(const Paint& paint)
{
    return leastAlpha(paint) >= 1;
}

// Whether the box around `points` stays clear of `r`.
bool clearOf(const Rect& r, std::initializer_list<Point> points)
{
    double l = std::numeric_limits<double>::infinity(), t = l, rr = -l, b = -l;
    for (const Point& p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        rr = std::max(rr, p.x);
        b = std::max(b, p.y);
    }
    return rr < r.x || l > r.maxX() || b < r.y || t > r.maxY();
}

// Opaque fills looked at for one drawing: past these, a drawing counts as
// uncovered, so a layer of many fills costs no more than a few.
constexpr std::size_t coversLookedAt = 16;

// Fills fainter than this hide no shadow worth the bookkeeping.
constexpr double floorWorthKeeping = 0.5;

// The least coverage a shadowed layer must keep over a change and the shadow's
// reach around it for the shadow to move there by less than one level of a
// channel where it shows: it moves by at most its alpha × (1 − floor), and
// shows through the layer by at most (1 − floor) again.
double floorHidingShadow(const Shadow& s)
{
    const double levels = s.color.alpha * 255;
    return levels <= 1 ? 0 : 1 - std::sqrt(1 / levels);
}

} // namespace

bool pathCovers(const Path& path, const Rect& r, FillRule rule)
{
    if (r.isEmpty() || path.isEmpty())
        return false;
    // No edge comes near `r` (a curve stays within its control points' box),
    // so the winding number is the same all over it: one point tells.
    Point cur{}, start{};
    for (const auto& el : path.elements()) {
        switch (el.verb) {
        case Path::Verb::move:
            if (!clearOf(r, {cur, start}))
                return false;
            cur = start = el.p[0];
            break;
        case Path::Verb::line:
            if (!clearOf(r, {cur, el.p[0]}))
                return false;
            cur = el.p[0];
            break;
        case Path::Verb::cubic:
            if (!clearOf(r, {cur, el.p[0], el.p[1], el.p[2]}))
                return false;
            cur = el.p[2];
            break;
        case Path::Verb::close:
            if (!clearOf(r, {cur, start}))
                return false;
            cur = start;
            break;
        }
    }
    return clearOf(r, {cur, start}) && path.contains(r.center(), rule);
}

double shadowReach(const Shadow& s)
{
    return s.radius * 1.5 + std::max(std::abs(s.x), std::abs(s.y)) + antialiasMargin;
}

bool DamageRecorder::FilledArea::covers(const Rect& windowArea) const
{
    return pathCovers(path, toLocal.mapBounds(windowArea), rule);
}

void DamageRecorder::begin()
{
    state_ = {};
    saved_.clear();
    layers_.clear();
    ops_.clear();
    elements_.clear();
    drawn_.clear();
    coverCount_ = 0;
    floorCount_ = 0;
    nextLayerSerial_ = 0;
    elements_.push_back({});
}

void DamageRecorder::enterElement(std::uint64_t key)
{
    elements_.push_back({key, 0, {}});
}

void DamageRecorder::leaveElement()
{
    if (elements_.size() < 2)
        return;
    const ElementFrame done = elements_.back();
    elements_.pop_back();
    if (done.area.isEmpty())
        return;
    drawn_.push_back({done.key, done.area});
    noteArea(done.area);
}

void DamageRecorder::noteArea(const Rect& area)
{
    elements_.back().area = elements_.back().area.united(area);
}

std::optional<Rect> DamageRecorder::drawnBounds(std::uint64_t key) const
{
    auto it = std::lower_bound(drawn_.begin(), drawn_.end(), key,
                               [](const Drawn& d, std::uint64_t k) { return d.key < k; });
    if (it == drawn_.end() || it->key != key)
        return std::nullopt;
    return it->area;
}

bool DamageRecorder::shadowHiddenIn(std::uint64_t owner, const Rect& region) const
{
    for (std::size_t i = 0; i < coverCount_; ++i) {
        const Cover& c = covers_[i];
        if (c.owner == owner && (!c.clip || within(region, *c.clip)) && c.area.covers(region.insetBy(-1, -1)))
            return true;
    }
    return false;
}

namespace {

// The next of the slots reused from frame to frame, of which `count` are live.
template <typename T> T& nextSlot(std::vector<T>& slots, std::size_t& count)
{
    if (count == slots.size())
        slots.emplace_back();
    return slots[count++];
}

} // namespace

bool DamageRecorder::noteFilledArea(FilledArea& into, const Path& path, FillRule rule) const
{
    const auto toLocal = state_.transform.inverted();
    if (!toLocal)
        return false;
    into.path = path; // reuses the slot's storage
    into.toLocal = *toLocal;
    into.rule = rule;
    return true;
}

bool DamageRecorder::noteCover(const Path& path, const Paint& paint, FillRule rule)
{
    if (layers_.empty() || state_.alpha < 1 || state_.mode != CompositionMode::sourceOver || !isOpaque(paint))
        return false;
    Cover& c = nextSlot(covers_, coverCount_);
    if (!noteFilledArea(c.area, path, rule)) {
        --coverCount_;
        return false;
    }
    c.layer = currentLayer();
    c.owner = 0;
    c.clip = state_.clip;
    layers_.back().hasCover = true;
    return true;
}

void DamageRecorder::noteFloor(const Path& path, const Paint& paint, FillRule rule)
{
    if (layers_.empty() || state_.mode != CompositionMode::sourceOver)
        return;
    const double alpha = leastAlpha(paint) * state_.alpha;
    if (alpha < floorWorthKeeping)
        return;
    Floor& f = nextSlot(floors_, floorCount_);
    if (!noteFilledArea(f.area, path, rule)) {
        --floorCount_;
        return;
    }
    f.layer = currentLayer();
    f.alpha = alpha;
    f.bounds = clipped(state_.transform.mapBounds(path.bounds()));
    f.masked = false;
}

void DamageRecorder::carryFloorsOut(const Layer& ended, const LayerEffect& fx)
{
    if (layers_.empty())
        return;
    // Put back in source-over, the layer adds its coverage (scaled by its
    // opacity, cut to its mask) to that around it; other modes may lower it.
    const bool carried = fx.mode == CompositionMode::sourceOver && !ended.cutsCoverage;
    const double opacity = fx.opacity * ended.outer.alpha;
    std::optional<Transform> maskToLocal;
    if (fx.mask)
        maskToLocal = ended.outer.transform.inverted();
    for (std::size_t i = ended.firstFloor; i < floorCount_; ++i) {
        Floor& f = floors_[i];
        if (f.layer != ended.serial)
            continue;
        f.layer = 0;
        f.alpha *= opacity;
        if (!carried || f.alpha < floorWorthKeeping || (fx.mask && (f.masked || !maskToLocal)))
            continue;
        f.layer = layers_.back().serial;
        if (fx.mask) {
            f.masked = true;
            f.mask.path = *fx.mask;
            f.mask.toLocal = *maskToLocal;
            f.mask.rule = FillRule::nonZero;
        }
    }
}

void DamageRecorder::widenForShadow(const Layer& ended, std::size_t depth, const Shadow& shadow, double reach)
{
    // The fills of the layer that could hold a change with the shadow's reach
    // around it, and are opaque enough to hide the shadow's change there.
    floorsAround_.clear();
    if (!ended.cutsCoverage) {
        const double least = floorHidingShadow(shadow);
        for (std::size_t i = ended.firstFloor; i < floorCount_; ++i) {
            const Floor& f = floors_[i];
            if (f.layer == ended.serial && f.alpha >= least && f.bounds.width > 2 * reach &&
                f.bounds.height > 2 * reach)
                floorsAround_.push_back(i);
        }
    }
    // A fill never vouches for its own change: its area, widened, is larger
    // than the fill.
    const auto hiddenUnderAFloor = [this](const Rect& widened) {
        const Rect near = widened.insetBy(-1, -1);
        return std::any_of(floorsAround_.begin(), floorsAround_.end(), [&](std::size_t i) {
            const Floor& f = floors_[i];
            return within(widened, f.bounds) && f.area.covers(near) && (!f.masked || f.mask.covers(near));
        });
    };
    for (std::size_t i = ended.firstOp; i < ops_.size(); ++i) {
        Op& op = ops_[i];
        if (op.area.isEmpty() || op.steadyFrom >= depth)
            continue;
        const Rect widened = op.area.insetBy(-reach, -reach);
        if (!hiddenUnderAFloor(widened))
            op.area = widened;
    }
}

void DamageRecorder::widenForBlur(const Layer& ended, std::size_t depth, double reach)
{
    for (std::size_t i = ended.firstOp; i < ops_.size(); ++i) {
        Op& op = ops_[i];
        if (op.area.isEmpty() || op.steadyFrom >= depth)
            continue;
        op.area = op.area.insetBy(-reach, -reach).intersected(ended.area);
    }
}

bool DamageRecorder::coveredIn(std::uint64_t layer, const Rect& area) const
{
    // A pixel clear of the fill's edge: its antialiasing stays within one.
    const Rect near = area.insetBy(-1, -1);
    std::size_t looked = 0;
    for (std::size_t i = coverCount_; i-- > 0 && looked < coversLookedAt; ++looked) {
        const Cover& c = covers_[i];
        if (c.layer == layer && (!c.clip || within(area, *c.clip)) && c.area.covers(near))
            return true;
    }
    return false;
}

std::vector<Rect> DamageRecorder::finish(const Rect& window)
{
    while (!layers_.empty())
        endLayer({});
    while (elements_.size() > 1)
        leaveElement();
    std::sort(drawn_.begin(), drawn_.end(), [](const Drawn& a, const Drawn& b) { return a.key < b.key; });
    std::sort(ops_.begin(), ops_.end(), [](const Op& a, const Op& b) { return a.id < b.id; });
    std::vector<Rect> damage;
    auto add = [&](const Rect& r) {
        if (const Rect c = roundedOut(r).intersected(window); !c.isEmpty())
            damage.push_back(c);
    };
    if (!hasPrevious_) {
        add(window);
    } else {
        // Both lists are sorted by id: one walk pairs them up.
        std::size_t i = 0, j = 0;
        while (i < ops_.size() || j < previous_.size()) {
            if (j == previous_.size() || (i < ops_.size() && ops_[i].id < previous_[j].id)) {
                add(ops_[i++].area); // new
            } else if (i == ops_.size() || previous_[j].id < ops_[i].id) {
                add(previous_[j++].area); // gone
            } else {
                if (ops_[i].digest != previous_[j].digest || !(ops_[i].area == previous_[j].area)) {
                    add(ops_[i].area);
                    add(previous_[j].area);
                }
                ++i;
                ++j;
            }
        }
    }
    std::swap(previous_, ops_);
    hasPrevious_ = true;
    return coalesceDamage(std::move(damage));
}

std::uint64_t DamageRecorder::stateDigest() const
{
    std::uint64_t h = mixDigest(digestOf(state_.transform), {state_.alpha, double(state_.mode)});
    if (state_.clip)
        h = hashCombine(h, digestOf(*state_.clip));
    return h;
}

Rect DamageRecorder::clipped(const Rect& area) const
{
    if (!state_.clip)
        return area;
    return area.intersected(*state_.clip);
}

void DamageRecorder::record(std::uint64_t payload, const Rect& localArea)
{
    const Rect area =
        clipped(state_.transform.mapBounds(localArea).insetBy(-antialiasMargin, -antialiasMargin));
    ElementFrame& owner = elements_.back();
    const std::uint64_t id = hashCombine(owner.key, owner.ordinal++);
    std::size_t steadyFrom = 0;
    if (!layers_.empty()) {
        Layer& layer = layers_.back();
        if (state_.mode != CompositionMode::sourceOver)
            layer.cutsCoverage = true;
        else if (layer.hasCover && coveredIn(layer.serial, area))
            steadyFrom = layers_.size();
    }
    ops_.push_back({id, hashCombine(stateDigest(), payload), area, steadyFrom});
    noteArea(area);
}

void DamageRecorder::save()
{
    saved_.push_back(state_);
}

void DamageRecorder::restore()
{
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
}

void DamageRecorder::concat(const Transform& t)
{
    state_.transform = t.then(state_.transform);
}

void DamageRecorder::multiplyAlpha(double alpha)
{
    state_.alpha *= alpha;
}

void DamageRecorder::clipRect(const Rect& r)
{
    const Rect area = state_.transform.mapBounds(r);
    state_.clip = state_.clip ? state_.clip->intersected(area) : area;
}

void DamageRecorder::fill(const Path& path, const Paint& paint, const Rect& bounds, FillRule rule)
{
    const std::uint64_t payload =
        hashCombine(hashCombine(mixDigest(digestOf(path), double(rule)), digestOf(paint)), digestOf(bounds));
    record(payload, path.bounds());
    // An opaque fill already keeps what it lies under steady (as a cover);
    // only the fainter ones are kept as floors.
    if (!noteCover(path, paint, rule))
        noteFloor(path, paint, rule);
}

void DamageRecorder::stroke(const Path& path, const StrokeStyle& style, const Paint& paint,
                            const Rect& bounds)
{
    const std::uint64_t payload = hashCombine(
        hashCombine(hashCombine(digestOf(path), digestOf(style)), digestOf(paint)), digestOf(bounds));
    // Miter joins may poke out further than half the line's width.
    const double reach =
        style.lineWidth / 2 * (style.lineJoin == LineJoin::miter ? std::max(1.0, style.miterLimit / 2) : 1.5);
    record(payload, path.bounds().insetBy(-reach, -reach));
}

void DamageRecorder::drawText(const TextLayout& text, Point origin, const Paint& paint, const Rect& bounds)
{
    // Engines that know what they shaped say so; otherwise the layout object
    // itself is the identity (a rebuilt one counts as changed).
    const std::uint64_t content =
        text.contentDigest ? text.contentDigest : std::uint64_t(reinterpret_cast<std::uintptr_t>(&text));
    std::uint64_t payload = mixDigest(hashCombine(content, digestOf(paint)), {origin.x, origin.y});
    payload = hashCombine(payload, digestOf(bounds));
    // Glyphs may overhang their line box (italics, accents): a third of a line.
    const double lineHeight = text.lineCount > 0 ? text.size.height / text.lineCount : text.size.height;
    const Rect box{origin.x, origin.y, text.size.width, text.size.height};
    record(payload, box.united(bounds).insetBy(-lineHeight / 3, -lineHeight / 3));
}

void DamageRecorder::drawImage(const Image& image, const Rect& dest, ImageSampling sampling)
{
    // Images are shared immutable values: the pointer is the identity.
    const std::uint64_t payload =
        hashCombine(hashCombine(std::uint64_t(reinterpret_cast<std::uintptr_t>(&image)), digestOf(dest)),
                    static_cast<std::uint64_t>(sampling));
    record(payload, dest);
}

void DamageRecorder::beginLayer(const Rect& bounds)
{
    Layer l;
    l.firstOp = ops_.size();
    l.area = clipped(state_.transform.mapBounds(bounds));
    l.outer = state_;
    l.transformDigest = digestOf(state_.transform);
    l.serial = ++nextLayerSerial_;
    l.firstCover = coverCount_;
    l.firstFloor = floorCount_;
    layers_.push_back(l);
    // Inside, drawing starts opaque and unclipped but for the layer's own edge.
    state_.alpha = 1;
    state_.mode = CompositionMode::sourceOver;
    state_.clip = l.area;
}

void DamageRecorder::endLayer(const LayerEffect& fx)
{
    if (layers_.empty())
        return;
    const std::size_t depth = layers_.size();
    Layer l = layers_.back();
    layers_.pop_back();
    std::uint64_t payload =
        mixDigest(hashCombine(l.transformDigest, digestOf(l.area)), {fx.opacity, double(fx.mode), fx.blur});
    if (fx.mask)
        payload = hashCombine(payload, digestOf(*fx.mask));
    Rect area = l.area;
    if (fx.blur > 0) {
        const Transform& t = l.outer.transform;
        // What changed inside changes the blurred picture around it too, and no fill inside keeps its
        // coverage whole to its edge any more.
        widenForBlur(l, depth, blurReach(fx.blur) * std::sqrt(std::abs(t.a * t.d - t.b * t.c)));
        l.cutsCoverage = true;
    }
    if (fx.shadow && fx.shadow->color.alpha > 0) {
        const Shadow& s = *fx.shadow;
        payload = hashCombine(mixDigest(payload, {s.radius, s.x, s.y}), digestOf(s.color));
        const Transform& t = l.outer.transform;
        const double reach = shadowReach(s) * std::sqrt(std::abs(t.a * t.d - t.b * t.c));
        // What changed inside also changes the shadow under and around it,
        // unless an opaque fill beneath it keeps the coverage whole there, or
        // a nearly opaque one hides what little the shadow moves.
        widenForShadow(l, depth, s, reach);
        area = area.insetBy(-reach, -reach);
        if (!l.cutsCoverage)
            for (std::size_t i = l.firstCover; i < coverCount_; ++i)
                if (covers_[i].layer == l.serial)
                    covers_[i].owner = elements_.back().key;
    }
    state_ = l.outer;
    settleSteadiness(l, depth, fx);
    carryFloorsOut(l, fx);
    ElementFrame& owner = elements_.back();
    const std::uint64_t id = hashCombine(owner.key, owner.ordinal++);
    const Rect visible = clipped(area);
    ops_.push_back({id, hashCombine(stateDigest(), payload), visible});
    noteArea(visible);
}

void DamageRecorder::settleSteadiness(const Layer& ended, std::size_t depth, const LayerEffect& fx)
{
    if (layers_.empty())
        return;
    Layer& outer = layers_.back();
    if (fx.mode != CompositionMode::sourceOver) {
        outer.cutsCoverage = true;
        return;
    }
    // Put source-over onto an opaque fill of the layer around it, the ended
    // layer leaves that coverage whole whatever it holds.
    if (!outer.hasCover)
        return;
    for (std::size_t i = ended.firstOp; i < ops_.size(); ++i)
        if (ops_[i].steadyFrom < depth && coveredIn(outer.serial, ops_[i].area))
            ops_[i].steadyFrom = depth - 1;
}

void DamageRecorder::setCompositionMode(CompositionMode mode)
{
    state_.mode = mode;
}

std::vector<Rect> coalesceDamage(std::vector<Rect> rects, std::size_t limit)
{
    if (rects.size() > limit * 8)
        rects = {std::accumulate(rects.begin(), rects.end(), Rect{},
                                 [](const Rect& a, const Rect& b) { return a.united(b); })};
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (rects[i].intersects(rects[j]) || rects[i] == rects[j]) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
    if (rects.size() > limit) {
        Rect all = rects.front();
        for (const Rect& r : rects)
            all = all.united(r);
        rects = {all};
    }
    return rects;
}

} // namespace kit
