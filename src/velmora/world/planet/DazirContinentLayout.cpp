/*
 * Turns the table's degrees into unit vectors and shapes the coast: center() feeds axes(), whose
 * two vectors span the tangent plane in which edge() gives the coast radius at a polar angle.
 */
#include "velmora/world/planet/DazirContinentLayout.hpp"

#include <cmath>
#include <numbers>

namespace velmora::DazirContinentLayout {

namespace {

float wrap(float angle)
{
    return std::atan2(std::sin(angle), std::cos(angle));
}

float positive(float value)
{
    return value > 0 ? value : 0; // not a number counts as 0
}

} // namespace

std::optional<Kind> kindFromRaw(int raw)
{
    if (raw == 1 || raw == 2) {
        return static_cast<Kind>(raw);
    }
    return std::nullopt;
}

kit::Float3 Entry::center() const
{
    const float lon = longitude * std::numbers::pi_v<float> / 180;
    const float lat = latitude * std::numbers::pi_v<float> / 180;
    return kit::normalize({std::sin(lon) * std::cos(lat), std::sin(lat), std::cos(lon) * std::cos(lat)});
}

std::pair<kit::Float3, kit::Float3> Entry::axes() const
{
    const kit::Float3 c = center();
    // The cross product with +y vanishes at the poles, so an entry's latitude must stay off ±90.
    const kit::Float3 east = kit::normalize(kit::cross({0, 1, 0}, c));
    const kit::Float3 north = kit::cross(c, east);
    const kit::Float3 x = east * std::cos(yaw) + north * std::sin(yaw);
    const kit::Float3 z = east * -std::sin(yaw) + north * std::cos(yaw);
    return {x, z};
}

float edge(float a, float phase)
{
    // wrap() measures the shorter way round, so a notch may straddle ±π, and positive() keeps
    // pow's base from going negative, which would give NaN. At a = phase the bay takes the full
    // 0.21 and the cove, 2.3 radians away, takes nothing.
    const float bay = 0.21f * std::pow(positive(1 - std::fabs(wrap(a - phase)) / 0.42f), 1.4f);
    const float cove = 0.13f * std::pow(positive(1 - std::fabs(wrap(a - phase - 2.3f)) / 0.33f), 1.5f);
    return 0.90f + 0.08f * std::sin(3 * a + phase) + 0.06f * std::cos(2 * a - phase) +
           0.035f * std::sin(5 * a + 0.7f * phase) + 0.018f * std::sin(8 * a - phase) - bay - cove;
}

} // namespace velmora::DazirContinentLayout
