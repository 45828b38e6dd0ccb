#pragma once

#include "kit/simd/Simd.hpp"

#include <cstddef>
#include <type_traits>

namespace velmora {

// One vertex of every planet mesh, and the record of the world mesh file: five lanes of four 32-bit floats,
// 80 bytes with no padding, the same layout the world shaders read.
//   position   xyz model-space point (sea level is the unit sphere), w 1
//   normal     xyz model-space normal, w 0
//   color      rgb linear base colour; a ambient occlusion (world pass) or coverage (reef pass)
//   properties x material number; y, z, w per material (growth threshold, swim phase, floating kind,
//              ground height below water, body scale, basin depth, fine-detail flag)
//   anchor     xyz the part's pivot (growth, floating, swimming); w 1
struct DazirVertex {
    kit::Float4 position;
    kit::Float4 normal;
    kit::Float4 color;
    kit::Float4 properties;
    kit::Float4 anchor;

    bool operator==(const DazirVertex&) const = default;
};

static_assert(sizeof(DazirVertex) == 80, "the vertex buffer and the mesh file need 80 packed bytes");
static_assert(offsetof(DazirVertex, anchor) == 64);
static_assert(std::is_trivially_copyable_v<DazirVertex>);

} // namespace velmora
