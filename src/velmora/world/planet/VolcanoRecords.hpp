#pragma once

#include "kit/simd/Simd.hpp"

#include <cstddef>
#include <type_traits>

// The volcano programs' GPU records, 16-byte lanes of 32-bit floats, laid out as the shader structs read
// them.
namespace velmora {

// "VolcanoTiming": (elapsed seconds, volley period, 0, 0), made per draw.
struct VolcanoTiming {
    kit::Float4 event;
};

// "VolcanoFragmentData": record i belongs to fragment id i.
struct VolcanoFragmentUniform {
    kit::Float4 originDelay;   // origin, emission delay
    kit::Float4 normalGravity; // normal, gravity
    kit::Float4 velocityLife;  // launch velocity, lifetime
    kit::Float4 spin;          // spin axis, radians per second
};

// "VolcanoPlumeData": one per plume.
struct VolcanoPlumeUniform {
    kit::Float4 originHeight; // origin, height
    kit::Float4 axisRadius;   // rise axis, maximum radius
    kit::Float4 driftSeed;    // drift vector, phase offset in [0, 31)
};

static_assert(sizeof(VolcanoTiming) == 16);
static_assert(sizeof(VolcanoFragmentUniform) == 64);
static_assert(offsetof(VolcanoFragmentUniform, normalGravity) == 16);
static_assert(offsetof(VolcanoFragmentUniform, velocityLife) == 32);
static_assert(offsetof(VolcanoFragmentUniform, spin) == 48);
static_assert(sizeof(VolcanoPlumeUniform) == 48);
static_assert(offsetof(VolcanoPlumeUniform, axisRadius) == 16);
static_assert(offsetof(VolcanoPlumeUniform, driftSeed) == 32);
static_assert(std::is_trivially_copyable_v<VolcanoPlumeUniform>);

} // namespace velmora
