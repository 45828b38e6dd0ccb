#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The volcano island's eruption, built once on the CPU from the world mesh: the vent is found by casting a
// ray along a fixed direction (no vent position is stored anywhere), a lava pool is draped over the crater,
// deterministic fragments are thrown on arcs that clear the rock, and one smoke plume is described.
namespace velmora::IslandVolcanoGeometry {

// About 47° north; the authored volcano's crater lies on it.
kit::Float3 ventDirection();

struct Fragment {
    int id = 0;
    kit::Float3 origin;
    kit::Float3 normal;
    kit::Float3 velocity;
    float gravity = 0.22f;
    float lifetime = 0;
    float emissionDelay = 0;
    kit::Float3 spinAxis;
    float spinRadiansPerSecond = 0;
    float radius = 0;
};

struct Plume {
    kit::Float3 origin;
    kit::Float3 axis;
    kit::Float3 drift;
    float height = 0;
    float maximumRadius = 0;
    std::uint64_t seed = 0;
};

struct Resources {
    kit::Float3 ventPoint;
    DazirMesh lavaMesh;
    DazirMesh ejectaMesh;
    std::vector<Fragment> fragments;
    std::vector<Plume> plumes;
    float maximumEventSeconds = 0;
};

// The crater surface along a direction: the outermost hit distance, or none.
using Surface = std::function<std::optional<float>(kit::Float3)>;

// None when the world has no rock above 1.02 on the vent direction or the pool gets no triangle.
std::optional<Resources> make(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices);

DazirMesh makePool(kit::Float3 vent, const DazirGeometry::SurfaceFrame& frame, const Surface& surface);
std::vector<Fragment> makeFragments(kit::Float3 vent, float ventRadius,
                                    const DazirGeometry::SurfaceFrame& frame,
                                    std::span<const kit::Float3> nearby);
DazirMesh makeEjecta(std::span<const Fragment> fragments);

// SplitMix64's output for a state.
std::uint64_t split(std::uint64_t state);

} // namespace velmora::IslandVolcanoGeometry
