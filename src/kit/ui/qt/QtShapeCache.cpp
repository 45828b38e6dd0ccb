/*
 * Holds finished pictures of drawn shapes under a byte budget, looked up by a 64-bit digest of the
 * shape. Both lookup and storing compare the full shape behind a matching digest, so a collision
 * gives an empty picture instead of wrong pixels. A use clock shared by both decides which entry
 * goes first when room is needed.
 */
#include "kit/ui/qt/QtShapeCache.hpp"

#include "kit/ui/DrawingDigest.hpp"
#include "kit/ui/Node.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kit::qt {

QPoint QtShapeCache::wholePixels(const QTransform& t)
{
    // Floor, not truncation, keeps the remainder in 0 to 1 for negative offsets too: -0.25 gives
    // pixel -1 and remainder 0.75.
    return {int(std::floor(t.dx())), int(std::floor(t.dy()))};
}

// Only the fraction of the translation counts, so a shape moved from 10.25 to 13.25 has the same
// placement and finds the same picture.
std::array<double, 6> QtShapeCache::placementOf(const QTransform& t)
{
    const QPoint whole = wholePixels(t);
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx() - whole.x(), t.dy() - whole.y()};
}

std::uint64_t QtShapeCache::digestOf(const Shape& s)
{
    std::uint64_t h = mixDigest(kit::digestOf(s.path), double(s.rule));
    h = hashCombine(h, s.stroke ? kit::digestOf(*s.stroke) : 0x5f);
    h = hashCombine(hashCombine(h, kit::digestOf(s.paint)), kit::digestOf(s.bounds));
    for (double v : s.placement)
        h = mixDigest(h, v);
    return h;
}

bool QtShapeCache::matches(const Entry& e, const Shape& s)
{
    const auto& a = e.path.elements();
    const auto& b = s.path.elements();
    const auto sameElement = [](const Path::Element& x, const Path::Element& y) {
        return x.verb == y.verb && x.p[0] == y.p[0] && x.p[1] == y.p[1] && x.p[2] == y.p[2];
    };
    // Stroke presence is compared before either stroke is dereferenced, and the four-iterator
    // equal rejects paths of different lengths.
    return e.rule == s.rule && e.placement == s.placement && e.bounds == s.bounds && e.paint == s.paint &&
           e.stroke.has_value() == (s.stroke != nullptr) && (!s.stroke || *e.stroke == *s.stroke) &&
           std::equal(a.begin(), a.end(), b.begin(), b.end(), sameElement);
}

// Counts vector capacity rather than size, as that is the memory actually held.
std::size_t QtShapeCache::costOf(const Entry& e)
{
    // Beside the pixels and the entry itself: the picture's own header, the table's node and the
    // allocator's headers of each, about as much again as the entry.
    constexpr std::size_t bookkeeping = 256;
    std::size_t stops = 0;
    std::visit(
        [&stops](const auto& paint) {
            if constexpr (requires { paint.stops; })
                stops = paint.stops.capacity() * sizeof(paint.stops.front());
        },
        e.paint.value);
    return std::size_t(e.image.sizeInBytes()) + sizeof(Entry) + bookkeeping +
           e.path.elements().capacity() * sizeof(Path::Element) +
           (e.stroke ? e.stroke->dash.capacity() : 0) * sizeof(double) + stops;
}

// The returned pointer refers into the entry, so it lasts only until that entry is evicted or
// replaced.
QtShapeCache::Picture QtShapeCache::find(const Shape& shape)
{
    const auto it = entries_.find(digestOf(shape));
    // A digest shared by another drawing finds nothing: that one draws afresh.
    if (it == entries_.end() || !matches(it->second, shape))
        return {};
    it->second.used = ++clock_;
    return {&it->second.image, it->second.offset};
}

bool QtShapeCache::seenBefore(const Shape& shape)
{
    const std::uint64_t digest = digestOf(shape);
    // Digests sharing a slot overwrite each other, so a shape seen earlier can be reported as new
    // again.
    std::uint64_t& slot = seen_[digest % seen_.size()];
    if (slot == digest)
        return true;
    slot = digest;
    return false;
}

void QtShapeCache::makeRoomFor(std::size_t bytes)
{
    // With a budget of 100 and 90 held, a request for 30 evicts until at most 70 remain.
    while (!entries_.empty() && bytes_ + bytes > budget_) {
        const auto oldest =
            std::min_element(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        bytes_ -= oldest->second.cost;
        entries_.erase(oldest);
    }
}

QtShapeCache::Picture QtShapeCache::keep(const Shape& shape, QImage image, QPoint offset)
{
    const std::uint64_t digest = digestOf(shape);
    if (const auto it = entries_.find(digest); it != entries_.end()) {
        if (!matches(it->second, shape))
            return {}; // the slot belongs to another drawing with the same digest
        bytes_ -= it->second.cost;
        entries_.erase(it);
    }
    Entry e;
    e.path = shape.path;
    e.rule = shape.rule;
    if (shape.stroke)
        e.stroke = *shape.stroke;
    e.paint = shape.paint;
    e.bounds = shape.bounds;
    e.placement = shape.placement;
    e.image = std::move(image);
    e.offset = offset;
    e.cost = costOf(e);
    // Tested before making room, since an oversized entry would otherwise empty the cache and
    // still not fit.
    if (e.cost > budget_)
        return {};
    makeRoomFor(e.cost);
    e.used = ++clock_;
    bytes_ += e.cost;
    Entry& kept = entries_.emplace(digest, std::move(e)).first->second;
    return {&kept.image, kept.offset};
}

} // namespace kit::qt
