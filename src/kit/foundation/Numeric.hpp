#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <optional>
#include <vector>

namespace kit {

// Scalar helpers shared by the world simulation, the renderer, the sound and the signal processing. The
// world replays bit for bit, so each helper spells out one exact sequence of operations in the caller's own
// floating type; where callers need a different sequence (a different answer for not a number, no clamp),
// that is a helper of its own name rather than an option.

// v clamped to [lo, hi]; not a number passes through.
constexpr float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// v clamped to [0, 1]; not a number passes through.
template <std::floating_point T> constexpr T clamp01(T v)
{
    return v < T(0) ? T(0) : (v > T(1) ? T(1) : v);
}

// s'·s'·(3 − 2s') with s' = s clamped to [0, 1].
constexpr float smoothstep(float s)
{
    const float c = clampf(s, 0, 1);
    return c * c * (3 - 2 * c);
}

// u·u·(3 − 2u) for a u the caller already keeps in [0, 1]; no clamp.
template <std::floating_point T> constexpr T smoothstepUnclamped(T u)
{
    return u * u * (3 - 2 * u);
}

// s·s·(3 − 2s) with s = (x − edge0) / (edge1 − edge0) clamped to [0, 1]; a ratio that is not a number (x not
// a number, or equal edges met at the edge) stays not a number.
template <std::floating_point T> constexpr T smoothstep(T edge0, T edge1, T x)
{
    const T s = clamp01((x - edge0) / (edge1 - edge0));
    return s * s * (3 - 2 * s);
}

// As smoothstep(edge0, edge1, x), except that a ratio that is not a number gives 0, for drawings that must
// never carry not a number into a colour or a position.
template <std::floating_point T> T smoothstepNaNToZero(T edge0, T edge1, T x)
{
    T s = (x - edge0) / (edge1 - edge0);
    if (std::isnan(s)) {
        s = 0;
    }
    s = clamp01(s);
    return s * s * (3 - 2 * s);
}

// A reading that is there and finite.
template <class T> bool presentAndFinite(const std::optional<T>& value)
{
    return value && std::isfinite(*value);
}

// A reading that is either absent or finite: only a present value that is not finite fails.
template <class T> bool absentOrFinite(const std::optional<T>& value)
{
    return !value || std::isfinite(*value);
}

// The middle value (the mean of the two middle values for an even count); 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values[middle];
    }
    return (values[middle - 1] + values[middle]) / 2;
}

} // namespace kit
