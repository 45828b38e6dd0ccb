#include "kit/ui/DrawingDigest.hpp"

#include "kit/ui/Node.hpp"

#include <bit>
#include <type_traits>
#include <variant>

namespace kit {

std::uint64_t mixDigest(std::uint64_t seed, double v)
{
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

std::uint64_t digestOf(const Path& path)
{
    std::uint64_t h = 0x9a;
    for (const auto& el : path.elements()) {
        h = hashCombine(h, std::uint64_t(el.verb));
        const int points = el.verb == Path::Verb::cubic ? 3 : el.verb == Path::Verb::close ? 0 : 1;
        for (int i = 0; i < points; ++i)
            h = mixDigest(h, {el.p[std::size_t(i)].x, el.p[std::size_t(i)].y});
    }
    return h;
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
