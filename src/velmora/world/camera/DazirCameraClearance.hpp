#pragma once

#include "kit/simd/Simd.hpp"

#include <optional>
#include <span>
#include <vector>

namespace velmora {

// The obstacle shell that keeps the ocean camera's eye out of islands, raised terrain and landmarks:
// axis-aligned boxes in planet space (centre at the origin, sea level at radius 1) with two summaries kept
// current with them — the radius no box reaches beyond, and one roof per box that the eye may not sink under.
// Every query is a linear pass, so the quick outer tests come first.
class DazirCameraClearance {
  public:
    struct Interval {
        float entry;
        float exit;
    };

    struct Bounds {
        kit::Float3 lower;
        kit::Float3 upper;

        // Ray parameters between which origin + t·direction lies inside the box (slab method); none when the
        // ray misses it or the box lies wholly behind the origin. A negative entry means the origin is
        // inside. A box with a non-finite corner bounds nothing.
        std::optional<Interval> interval(kit::Float3 origin, kit::Float3 direction) const;
    };

    // Around each box whose bounding sphere leaves the planet centre outside: inside `angle` of `normal` the
    // eye keeps `radius`; across a feather ring beyond it the required height eases down to the shell.
    struct Roof {
        kit::Float3 normal;
        float angle = 0;
        float outerCosine = 0;
        float radius = 0;
    };

    static constexpr float shellRadius = 1.055f;
    static constexpr float shellRadiusSquared = 1.1130248f;

    DazirCameraClearance() = default;
    explicit DazirCameraClearance(std::vector<Bounds> obstacles);

    const std::vector<Bounds>& obstacles() const { return obstacles_; }
    const std::vector<Roof>& roofs() const { return roofs_; }
    // Largest distance from the centre any box reaches (per box the length of its larger absolute
    // coordinates); 0 without boxes, +∞ when a box has a non-finite coordinate.
    float obstacleRadius() const { return obstacleRadius_; }

    // Appending keeps the roofs and the radius current, so a clearance is never queried with stale summaries.
    void append(const Bounds& box);
    void append(std::span<const Bounds> boxes);
    // Rebuilds the roofs and the radius from the boxes.
    void updateObstacleRadius();

    // How far along the ray the eye must go to clear the shell sphere and every box the ray meets.
    float minimumDistance(kit::Float3 origin, kit::Float3 direction) const;
    // Distance from the centre at which the eye stands above unit direction `normal` when the zoom asks for
    // `nominal`.
    float navigationRadius(kit::Float3 normal, float nominal) const;
    // Whether the straight segment between two eye positions stays out of every box.
    bool pathIsClear(kit::Float3 from, kit::Float3 to) const;

  private:
    void summarise(const Bounds& box);

    std::vector<Bounds> obstacles_;
    float obstacleRadius_ = 0;
    std::vector<Roof> roofs_;
};

} // namespace velmora
