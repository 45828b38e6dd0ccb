#pragma once

#include "velmora/world/core/DazirVertex.hpp"

#include <cstdint>
#include <vector>

namespace velmora {

// An indexed triangle list of planet vertices: every three indices one triangle, every index below the
// vertex count.
struct DazirMesh {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
};

} // namespace velmora
