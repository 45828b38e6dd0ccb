#pragma once

#include "kit/simd/Simd.hpp"

#include <cmath>

namespace velmora {

// The east and north of a unit direction on the sphere, as the catalog and the visitors' motion use them:
// reference axis x near the poles (|n.y| > 0.96), else y; east = normalize(reference × n), north =
// normalize(n × east).
struct DazirTangentFrame {
    kit::Float3 east;
    kit::Float3 north;

    static DazirTangentFrame at(kit::Float3 n)
    {
        const kit::Float3 reference = std::fabs(n.y) > 0.96f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
        const kit::Float3 east = kit::normalize(kit::cross(reference, n));
        return {east, kit::normalize(kit::cross(n, east))};
    }
};

} // namespace velmora
