/*
 * Blends one weather state into another for a fraction between them. The public method settles the
 * two ends first, then mixes the plain numbers and colour lane by lane and sends the sun direction
 * through slerp. Directions are widened to double for the arc arithmetic and narrowed once at the
 * end, so rounding to float happens only on the finished vector.
 */
#include "tessavin/world/WorldClimateState.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessavin {

namespace {

struct D3 {
    double x, y, z;
};

D3 widen(const WorldClimateState::Vector& v)
{
    return {v.x, v.y, v.z};
}
WorldClimateState::Vector narrow(const D3& v)
{
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
D3 operator+(D3 a, D3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(D3 a, D3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// `v` at unit length; none when it is too short or not finite to have a direction.
std::optional<D3> normalised(D3 v, double shortest)
{
    const double length = std::sqrt(dot(v, v));
    if (!std::isfinite(length) || length <= shortest)
        return std::nullopt;
    return v * (1 / length);
}

constexpr D3 up{0, 1, 0};

float lerp(float a, float b, float amount)
{
    // The difference is taken in double, so float rounding enters only at the final cast. From 0.2
    // to 0.6 at 0.5 this gives about 0.4.
    const double blend = static_cast<double>(a) + (static_cast<double>(b) - a) * amount;
    return static_cast<float>(blend);
}

/// The sun's way from `a` toward `b` across the sphere.
D3 slerp(D3 a, D3 b, double amount)
{
    // Rounding can lift the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const double d = std::clamp(dot(a, b), -1.0, 1.0);
    // Below roughly 1.8 degrees the arc and the straight line nearly coincide, and the
    // perpendicular part needed below becomes very short.
    if (d > 0.9995)
        return normalised(a + (b - a) * amount, 1e-5).value_or(up);
    const double phi = std::acos(d);
    // The part of `b` at right angles to `a` spans the arc's plane together with `a`. For a = (0,
    // 1, 0) and b = (1, 0, 0), phi is a quarter turn and halfway comes out near (0.707, 0.707, 0).
    std::optional<D3> p = normalised(b - a * d, 1e-4);
    if (!p) {
        // Nearly opposite: any axis at right angles to `a` will do; pick one away from `a`.
        const D3 h = std::fabs(a.y) < 0.8 ? D3{0, 1, 0} : D3{1, 0, 0};
        p = normalised(h - a * dot(a, h), 1e-5).value_or(up);
    }
    return normalised(a * std::cos(amount * phi) + *p * std::sin(amount * phi), 1e-5).value_or(up);
}

} // namespace

WorldClimateState WorldClimateState::interpolated(const WorldClimateState& target, float amount) const
{
    // The finite test is needed because NaN would fail both range comparisons and reach the blend.
    // Both ends return the state itself, so its sun direction is not renormalised there.
    if (!std::isfinite(amount) || amount <= 0)
        return *this;
    if (amount >= 1)
        return target;
    WorldClimateState result;
    result.cloudCoverage = lerp(cloudCoverage, target.cloudCoverage, amount);
    result.rain = lerp(rain, target.rain, amount);
    result.snow = lerp(snow, target.snow, amount);
    result.storm = lerp(storm, target.storm, amount);
    result.haze = lerp(haze, target.haze, amount);
    result.wind = lerp(wind, target.wind, amount);
    result.sunColor = {lerp(sunColor.x, target.sunColor.x, amount),
                       lerp(sunColor.y, target.sunColor.y, amount),
                       lerp(sunColor.z, target.sunColor.z, amount)};
    result.sunIntensity = lerp(sunIntensity, target.sunIntensity, amount);
    result.ambient = lerp(ambient, target.ambient, amount);
    result.cloudAngle = lerp(cloudAngle, target.cloudAngle, amount);
    result.cloudEvolution = lerp(cloudEvolution, target.cloudEvolution, amount);
    result.sunDirection = narrow(slerp(widen(sunDirection), widen(target.sunDirection), amount));
    return result;
}

} // namespace tessavin
