/*
 * Works out how far the camera must stay from the planet centre to clear a shell sphere and a set
 * of boxes, and whether a straight move meets a box. Each added box is folded into an outer radius
 * and, where possible, a roof. The height and path queries compare with that radius first, and
 * only then loop over roofs and boxes.
 */
#include "velmora/world/camera/DazirCameraClearance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

constexpr float kFeather = 0.22f;
constexpr float kRoofMargin = 0.03f;
constexpr float kDistanceMargin = 0.025f;
// Must stay above both kRoofMargin and kDistanceMargin: the quick exit in navigationRadius may
// skip the roofs and boxes only if their padded heights lie below the nominal distance.
constexpr float kQuickMargin = 0.031f;
constexpr float kPathMargin = 1e-5f;
constexpr float kSmallestRayDistance = 0.25f;
constexpr float kParallel = 1e-6f;
constexpr float kLargestRoofAngle = 3.1415925f;

float component(kit::Float3 v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

std::optional<DazirCameraClearance::Interval>
DazirCameraClearance::Bounds::interval(kit::Float3 origin, kit::Float3 direction) const
{
    // A box with a non-finite corner would answer every ray with an endless interval (or none at all
    // depending on the lane), pushing the eye to infinity; it bounds nothing here.
    if (!isFinite(lower) || !isFinite(upper)) {
        return std::nullopt;
    }
    float entry = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = component(origin, axis);
        const float d = component(direction, axis);
        const float lo = component(lower, axis);
        const float hi = component(upper, axis);
        // A ray parallel to a slab is either outside it for good or not limited by it, so this
        // axis needs no division by a near-zero component.
        if (std::fabs(d) < kParallel) {
            if (o < lo || o > hi) {
                return std::nullopt;
            }
            continue;
        }
        const float t1 = (lo - o) / d;
        const float t2 = (hi - o) / d;
        entry = std::max(entry, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
        if (exit < std::max(entry, 0.0f)) {
            return std::nullopt;
        }
    }
    if (!(exit >= 0)) {
        return std::nullopt;
    }
    return Interval{entry, exit};
}

DazirCameraClearance::DazirCameraClearance(std::vector<Bounds> obstacles) : obstacles_(std::move(obstacles))
{
    updateObstacleRadius();
}

void DazirCameraClearance::append(const Bounds& box)
{
    obstacles_.push_back(box);
    summarise(box);
}

void DazirCameraClearance::append(std::span<const Bounds> boxes)
{
    obstacles_.reserve(obstacles_.size() + boxes.size());
    for (const Bounds& box : boxes) {
        append(box);
    }
}

void DazirCameraClearance::updateObstacleRadius()
{
    roofs_.clear();
    obstacleRadius_ = 0;
    for (const Bounds& box : obstacles_) {
        summarise(box);
    }
}

void DazirCameraClearance::summarise(const Bounds& box)
{
    const kit::Float3 l = box.lower;
    const kit::Float3 u = box.upper;
    const kit::Float3 e{std::max(std::fabs(l.x), std::fabs(u.x)), std::max(std::fabs(l.y), std::fabs(u.y)),
                        std::max(std::fabs(l.z), std::fabs(u.z))};
    const kit::Float3 c = (l + u) / 2;
    const kit::Float3 h = (u - l) / 2;
    const float dc = length(c);
    const float dh = length(h);
    float de = length(e);
    // Seen from the planet centre, the bounding sphere covers asin(dh / dc): a half-diagonal of
    // 0.5 at distance 1 gives about 0.524 rad. Once dh reaches dc the sphere holds the centre and
    // has no such angle.
    if (std::isfinite(dc) && std::isfinite(dh) && std::isfinite(de) && dh < dc) {
        const float angle = std::asin(std::min(dh / dc, 1.0f));
        roofs_.push_back(
            Roof{c / dc, angle, std::cos(std::min(angle + kFeather, kLargestRoofAngle)), de + kRoofMargin});
    }
    // std::max would drop a NaN here. Infinity makes both quick outer tests fail instead, so the
    // queries go on to the single boxes.
    if (!std::isfinite(de)) {
        de = std::numeric_limits<float>::infinity();
    }
    obstacleRadius_ = std::max(obstacleRadius_, de);
}

float DazirCameraClearance::minimumDistance(kit::Float3 origin, kit::Float3 direction) const
{
    const float b = dot(origin, direction);
    const float disc = b * b - dot(origin, origin) + shellRadiusSquared;
    // For a unit direction the larger root is where the ray leaves the shell. From the centre b is
    // 0, so t is 1.055 and the result without boxes is 1.08.
    float t = disc >= 0 ? std::max(std::sqrt(disc) - b, kSmallestRayDistance) : kSmallestRayDistance;
    for (const Bounds& box : obstacles_) {
        if (const auto span = box.interval(origin, direction)) {
            t = std::max(t, span->exit);
        }
    }
    return t + kDistanceMargin;
}

float DazirCameraClearance::navigationRadius(kit::Float3 normal, float nominal) const
{
    if (obstacleRadius_ + kQuickMargin < nominal) {
        return nominal;
    }
    float r = nominal;
    for (const Roof& roof : roofs_) {
        const float c = kit::clampf(dot(normal, roof.normal), -1, 1);
        if (r < roof.radius && roof.outerCosine < c) {
            // theta is the angle past the roof's edge. Halfway through the feather, at 0.11, s and
            // f are both 0.5, so a roof at 1.255 asks for 1.155.
            const float theta = std::acos(c) - roof.angle;
            const float s = theta < 0 ? 0.0f : std::min(theta / kFeather, 1.0f);
            const float f = 1 - s * s * (3 - 2 * s);
            r = std::max(r, shellRadius + (roof.radius - shellRadius) * f);
        }
    }
    return std::max(r, minimumDistance(kit::Float3{}, normal));
}

bool DazirCameraClearance::pathIsClear(kit::Float3 from, kit::Float3 to) const
{
    const kit::Float3 d = to - from;
    const float dd = lengthSquared(d);
    // Picks the point of the segment nearest the planet centre: if even that lies beyond
    // obstacleRadius_, no box can be met.
    const float t = dd > 1e-7f ? kit::clampf(-dot(from, d) / dd, 0, 1) : 0.0f;
    const kit::Float3 nearest = from + d * t;
    if (length(nearest) > obstacleRadius_ + kPathMargin) {
        return true;
    }
    for (const Bounds& box : obstacles_) {
        // d is not normalised, so t = 1 is the end point, and a box entered later than that lies
        // beyond the move.
        if (const auto span = box.interval(from, d); span && span->entry <= 1) {
            return false;
        }
    }
    return true;
}

} // namespace velmora
