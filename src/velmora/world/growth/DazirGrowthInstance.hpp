#pragma once

#include "kit/simd/Simd.hpp"

namespace velmora {

// One placed plant or butterfly: what is drawn (a manifest species), where (mesh space to the planet's
// frame), its animation input for the catalog's programs and the bounding sphere culling reads.
struct DazirGrowthInstance {
    int mesh = 0;
    kit::Float4x4 model;
    kit::Float4 motion; // x animation time, y 0, z articulation amplitude factor, w 0
    kit::Float3 center;
    float radius = 0;

    friend bool operator==(const DazirGrowthInstance&, const DazirGrowthInstance&) = default;
};

} // namespace velmora
