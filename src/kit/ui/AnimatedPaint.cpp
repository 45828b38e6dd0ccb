/*
 * Flattens a paint into numbers the host can animate and reads the moving numbers back into a
 * paint. animatePaint hands over the target and movingPaint asks for the value in between; both
 * must get the same element and slot, or their keys differ.
 */
#include "kit/ui/AnimatedPaint.hpp"

#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <type_traits>

namespace kit {

namespace {

std::uint64_t paintKey(const Element& e, std::uint64_t slot)
{
    return hashCombine(hashCombine(e.key, hashString("paint")), slot);
}

std::vector<GradientStop>* stopsOf(Paint& p)
{
    return std::visit(
        [](auto& v) -> std::vector<GradientStop>* {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Color>)
                return nullptr;
            else
                return &v.stops;
        },
        p.value);
}

// The kind comes first, so values of different kinds never mix.
std::vector<double> components(const Paint& paint)
{
    // Copied because stopsOf needs a paint it may change.
    Paint p = paint;
    std::vector<double> out;
    if (auto* stops = stopsOf(p)) {
        // Packs kind and stop count into one number: three stops at variant index 2 give 2003,
        // while a plain colour gives 0.
        out.push_back(double(p.value.index()) * 1000 + double(stops->size()));
        for (const auto& s : *stops)
            out.insert(out.end(), {s.color.red, s.color.green, s.color.blue, s.color.alpha});
    } else {
        const Color& c = *p.color();
        out = {0, c.red, c.green, c.blue, c.alpha};
    }
    return out;
}

Color colorAt(const std::vector<double>& v, std::size_t i)
{
    return Color::rgb(v[i], v[i + 1], v[i + 2], v[i + 3]);
}

} // namespace

void animatePaint(const Element& e, ViewHost& host, const Paint& target, std::uint64_t slot)
{
    host.setAnimatableTarget(paintKey(e, slot), components(target),
                             e.env->reduceMotion ? std::nullopt : e.env->animation);
}

std::optional<Paint> movingPaint(const Element& e, ViewHost& host, const Paint& target, std::uint64_t slot)
{
    const std::uint64_t key = paintKey(e, slot);
    if (!host.isAnimating(key))
        return std::nullopt;
    const std::vector<double> want = components(target);
    const std::vector<double> now = host.presented(key, want);
    // The leading number differs when the kind or stop count does, and such values cannot be
    // blended.
    if (now.size() != want.size() || now.front() != want.front())
        return std::nullopt;
    Paint p = target;
    if (auto* stops = stopsOf(p)) {
        // Stop i starts at 1 + 4 * i, so stop 1 reads entries 5 to 8. Only colours move;
        // everything else is the target's at once.
        for (std::size_t i = 0; i < stops->size(); ++i)
            (*stops)[i].color = colorAt(now, 1 + 4 * i);
    } else {
        p.value = colorAt(now, 1);
    }
    return p;
}

} // namespace kit
