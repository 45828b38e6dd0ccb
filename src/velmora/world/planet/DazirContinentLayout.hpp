#pragma once

#include "kit/simd/Simd.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace velmora::DazirContinentLayout {

// The raw value is what the GPU sees: a terrain vertex carries minus it.
enum class Kind : int { volcano = 1, highland = 2 };

inline constexpr std::array<Kind, 2> allKinds = {Kind::volcano, Kind::highland};
std::optional<Kind> kindFromRaw(int raw);

struct Entry {
    std::string_view id;
    Kind kind = Kind::volcano;
    float longitude = 0; // degrees
    float latitude = 0;  // degrees
    float halfWidth = 0; // along the local x axis, planet radii
    float halfDepth = 0; // along the local z axis
    float yaw = 0;       // radians, turns the local axes about the centre
    float height = 0;    // relief height scale
    float coastPhase = 0;

    // The unit direction of the centre.
    kit::Float3 center() const;
    // The two unit tangent axes (x, z).
    std::pair<kit::Float3, kit::Float3> axes() const;
};

inline constexpr std::array<Entry, 2> entries = {
    Entry{"kibo", Kind::volcano, 48, -53, 0.37f, 0.30f, 0, 0.132f, 1.3f},
    Entry{"highland", Kind::highland, -86, -48, 0.48f, 0.37f, -0.32f, 0.102f, 4.1f},
};

// The coast radius, as a fraction of the coast coordinates' unit circle, at a polar angle around the centre:
// a wobbling ring with a bay and a cove cut at the phase. The surface shader repeats it.
float edge(float angle, float phase);

} // namespace velmora::DazirContinentLayout
