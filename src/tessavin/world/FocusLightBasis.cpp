/*
 * Derives the camera axes once in the constructor, then mixes them with fixed weights into the sun
 * and glow directions. `normalized` returns none for a vector that is too short or not finite, and
 * its callers then put in a fixed axis or `up`.
 */
#include "tessavin/world/FocusLightBasis.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessavin {
namespace {

using Vector = FocusLightBasis::Vector;

Vector operator+(const Vector& a, const Vector& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vector operator-(const Vector& a, const Vector& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector operator*(float k, const Vector& a)
{
    return {k * a[0], k * a[1], k * a[2]};
}
float dot(const Vector& a, const Vector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The unit vector along `v`, when its length is finite and above 1e-6.
std::optional<Vector> normalized(const Vector& v)
{
    const float length = std::sqrt(dot(v, v));
    if (!std::isfinite(length) || length <= 1e-6f) {
        return std::nullopt;
    }
    return (1 / length) * v;
}

} // namespace

FocusLightBasis::FocusLightBasis(const Vector& eye, const Vector& target, const Vector& upHint)
{
    // `forward` comes first because `right` is crossed from it and `up` from both.
    forward = normalized(target - eye).value_or(Vector{0, 0, -1});
    right = normalized(cross(forward, upHint)).value_or(Vector{1, 0, 0});
    // The fixed x axis may lie along the view. With view and hint both along +x the first cross
    // product is zero and `right` falls back to x; crossing with y then gives +z.
    if (std::abs(dot(forward, right)) > 0.5f) {
        right = normalized(cross(forward, Vector{0, 1, 0})).value_or(Vector{1, 0, 0});
    }
    // The order sets the sign: x crossed with -z gives +y, the reverse would point down.
    up = cross(right, forward);
}

Vector FocusLightBasis::sunDirection(double sweep) const
{
    double theta = 2.0;
    if (std::isfinite(sweep)) {
        const double u = std::clamp(sweep, 0.0, 1.0);
        // The same curve as `FocusLight::sunriseAngle`: -0.12 at 0, 0.94 at 0.5 and 2.0 at 1.
        theta = u * u * (3 - 2 * u) * 2.12 - 0.12;
    }
    const Vector d = static_cast<float>(std::cos(theta)) * forward +
                     static_cast<float>(std::sin(theta)) * (0.62f * up + 0.78f * right);
    return normalized(d).value_or(up);
}

Vector FocusLightBasis::glowDirection(float sway, float near) const
{
    const float n = std::isfinite(near) ? std::clamp(near, 0.0f, 1.0f) : 1.0f;
    const Vector far = 0.94f * forward + 0.34f * up;
    const Vector close = -0.35f * forward + 0.78f * up - 0.52f * right;
    const Vector d = close + n * (far - close) + (0.22f * sway) * right;
    // The mix is not of unit length; a non-finite sway ends up as `up` here.
    return normalized(d).value_or(up);
}

} // namespace tessavin
