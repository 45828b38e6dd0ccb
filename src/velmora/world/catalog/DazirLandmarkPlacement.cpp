/*
 * Turns a fixed list of sites into model matrices standing on the unit sphere, and those instances
 * into axis-aligned boxes for the camera. Each site is offset from a common anchor, pushed back
 * onto the sphere, then turned, leaned and scaled in its own tangent frame.
 */
#include "velmora/world/catalog/DazirLandmarkPlacement.hpp"

#include <algorithm>
#include <cmath>

namespace velmora::DazirLandmarkPlacement {

using kit::Float3;

const Float3& anchor()
{
    static const Float3 direction = kit::normalize(Float3{0.522f, 0.125f, 0.844f});
    return direction;
}

const std::vector<Site>& sites()
{
    static const std::vector<Site> list = {
        {{0, 0}, 0.4f, 0.056f, 1.0f, 1.08f, 0.035f},
        {{0.036f, 0.016f}, 2.3f, 0.04f, 1.16f, 0.88f, -0.055f},
        {{-0.02f, 0.038f}, 4.1f, 0.029f, 0.84f, 1.12f, 0.07f},
    };
    return list;
}

std::pair<Float3, Float3> tangentFrame(Float3 d)
{
    // The reference axis switches to x near the poles, where y is almost parallel to d and their
    // cross product would be too short to normalize reliably.
    const Float3 r = std::abs(d.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 e1 = kit::normalize(kit::cross(r, d));
    const Float3 e2 = kit::normalize(kit::cross(d, e1));
    return {e1, e2};
}

std::vector<Instance> instances(const std::vector<Site>& list)
{
    const auto [e1, e2] = tangentFrame(anchor());
    std::vector<Instance> result;
    for (const Site& site : list) {
        const Float3 b = kit::normalize(anchor() + site.offset.x * e1 + site.offset.y * e2);
        const auto [f1, f2] = tangentFrame(b);
        const Float3 x = f1 * std::cos(site.heading) - f2 * std::sin(site.heading);
        const Float3 y = f1 * std::sin(site.heading) + f2 * std::cos(site.heading);
        // The lean rotates x and b together in their plane, so the three axes stay perpendicular
        // and only the scaling below changes their lengths.
        const Float3 leaned = x * std::cos(site.lean) - b * std::sin(site.lean);
        const Float3 u = b * std::cos(site.lean) + x * std::sin(site.lean);
        Instance instance;
        // Width and depth are relative to the height: for the first site the depth column is 0.056
        // * 1.08, about 0.060, long.
        const Float3 c0 = leaned * (site.height * site.width);
        const Float3 c1 = y * (site.height * site.depth);
        const Float3 c2 = u * site.height;
        instance.model.columns[0] = {c0.x, c0.y, c0.z, 0};
        instance.model.columns[1] = {c1.x, c1.y, c1.z, 0};
        instance.model.columns[2] = {c2.x, c2.y, c2.z, 0};
        instance.model.columns[3] = {b.x, b.y, b.z, 1};
        instance.base = b;
        instance.up = b;
        instance.axis = u;
        instance.height = site.height;
        // Never below 1, because the vertical axis is scaled by the height alone; a narrow stack
        // would otherwise get too small a sphere.
        instance.spread = std::max({1.0f, site.width, site.depth});
        result.push_back(instance);
    }
    return result;
}

std::vector<DazirCameraClearance::Bounds> obstacles(const std::vector<Instance>& list, float margin)
{
    std::vector<DazirCameraClearance::Bounds> boxes;
    for (const Instance& instance : list) {
        const Float3 c = instance.base + instance.axis * (centreHeight * instance.height);
        // The margin is added after scaling, so it is the same distance for every stack: 0.035
        // makes the first radius about 0.087.
        const float r = margin + sphereRadius * instance.height * instance.spread;
        boxes.push_back({c - Float3{r, r, r}, c + Float3{r, r, r}});
    }
    return boxes;
}

} // namespace velmora::DazirLandmarkPlacement
