#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/camera/DazirCameraClearance.hpp"

#include <vector>

namespace velmora {

// Where the three sea stacks stand: sites in the tangent plane around one anchor off the home island, each
// turned, scaled and leaned; and the camera's obstacle box around each.
namespace DazirLandmarkPlacement {

struct Site {
    kit::Float2 offset; // in the tangent plane at the anchor
    float heading = 0;
    float height = 0;
    float width = 0;
    float depth = 0;
    float lean = 0;

    friend bool operator==(const Site&, const Site&) = default;
};

struct Instance {
    kit::Float4x4 model;
    kit::Float3 base;
    kit::Float3 up;
    kit::Float3 axis; // the leaned vertical
    float height = 0;
    float spread = 0;

    friend bool operator==(const Instance&, const Instance&) = default;
};

// The stack mesh lies inside this sphere (in its own frame, before scaling): the cull and obstacle sphere.
inline constexpr float centreHeight = 0.47f;
inline constexpr float sphereRadius = 0.86f;

const kit::Float3& anchor();
const std::vector<Site>& sites();
// (e1, e2) spanning the tangent plane at direction d.
std::pair<kit::Float3, kit::Float3> tangentFrame(kit::Float3 d);
std::vector<Instance> instances(const std::vector<Site>& sites);
std::vector<DazirCameraClearance::Bounds> obstacles(const std::vector<Instance>& instances, float margin);

} // namespace DazirLandmarkPlacement
} // namespace velmora
