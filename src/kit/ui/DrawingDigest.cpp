/*
 * Reduces drawing values to 64-bit digests. Short lists of numbers run through mixDigest, a chain
 * in which each result seeds the next step, while paths, which can be long, go through LaneDigest.
 * A rectangle and a colour both hold four numbers but start from different seeds, so equal numbers
 * in the two do not run the same chain.
 */
#include "kit/ui/DrawingDigest.hpp"

#include "kit/ui/Node.hpp"

#include <bit>
#include <type_traits>
#include <variant>

namespace kit {

std::uint64_t mixDigest(std::uint64_t seed, double v)
{
    // The comparison is true for -0.0 as well, so both zeros enter the hash with the bits of +0.0.
    return hashCombine(seed, std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v));
}

std::uint64_t mixDigest(std::uint64_t seed, std::initializer_list<double> values)
{
    for (double v : values)
        seed = mixDigest(seed, v);
    return seed;
}

std::uint64_t digestOf(const Transform& t)
{
    return mixDigest(0x7f, {t.a, t.b, t.c, t.d, t.tx, t.ty});
}

std::uint64_t digestOf(const Rect& r)
{
    return mixDigest(0x5c, {r.x, r.y, r.width, r.height});
}

std::uint64_t digestOf(const Color& c)
{
    return mixDigest(0xc0, {c.red, c.green, c.blue, c.alpha});
}

static std::uint64_t digestOf(const std::vector<GradientStop>& stops)
{
    std::uint64_t h = 0x57;
    for (const auto& s : stops)
        h = hashCombine(mixDigest(h, s.location), digestOf(s.color));
    return h;
}

std::uint64_t digestOf(const Paint& paint)
{
    return std::visit(
        [](const auto& v) -> std::uint64_t {
            using T = std::decay_t<decltype(v)>;
            // A plain colour keeps its own digest. The leading 1, 2 or 3 separates gradient kinds
            // whose stops and coordinates happen to match: linear and radial both add four numbers
            // after it.
            if constexpr (std::is_same_v<T, Color>)
                return digestOf(v);
            else if constexpr (std::is_same_v<T, LinearGradient>)
                return mixDigest(digestOf(v.stops), {1, v.start.x, v.start.y, v.end.x, v.end.y});
            else if constexpr (std::is_same_v<T, RadialGradient>)
                return mixDigest(digestOf(v.stops), {2, v.center.x, v.center.y, v.startRadius, v.endRadius});
            else
                return mixDigest(digestOf(v.stops), {3, v.center.x, v.center.y, v.startAngle});
        },
        paint.value);
}

namespace {

// Folds a stream of numbers into four lanes side by side, each with xxHash's
// multiply-rotate round: a glyph's outline has hundreds of points, and one
// chain of hashCombine would wait on every multiply in turn.
class LaneDigest {
  public:
    void add(double v)
    {
        // Values go round the lanes in turn: the first and the fifth both land in lane 0.
        std::uint64_t& lane = lanes_[count_++ % 4];
        lane += std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v) * 0xc2b2ae3d27d4eb4fULL;
        lane = std::rotl(lane, 31) * 0x9e3779b97f4a7c15ULL;
    }
    std::uint64_t finish(std::uint64_t seed) const
    {
        // The count is mixed in along with the lanes, so the number of values counts too.
        std::uint64_t h = hashCombine(seed, count_);
        for (std::uint64_t lane : lanes_)
            h = hashCombine(h, lane);
        return h;
    }

  private:
    std::uint64_t lanes_[4] = {1, 2, 3, 4};
    std::uint64_t count_ = 0;
};

} // namespace

std::uint64_t digestOf(const Path& path)
{
    LaneDigest d;
    for (const auto& el : path.elements()) {
        d.add(double(el.verb));
        // Just the points the verb uses are read, so leftovers in the other slots cannot change
        // the digest. A cubic adds seven numbers, a close one.
        const int points = el.verb == Path::Verb::cubic ? 3 : el.verb == Path::Verb::close ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            d.add(el.p[std::size_t(i)].x);
            d.add(el.p[std::size_t(i)].y);
        }
    }
    return d.finish(0x9a);
}

std::uint64_t digestOf(const StrokeStyle& s)
{
    std::uint64_t h =
        mixDigest(0x3e, {s.lineWidth, double(s.lineCap), double(s.lineJoin), s.miterLimit, s.dashPhase});
    for (double d : s.dash)
        h = mixDigest(h, d);
    return h;
}

} // namespace kit
