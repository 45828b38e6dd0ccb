#pragma once

#include "WorldProp.hpp"

#include "velmora/world/core/DazirMesh.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace dazir_content {

// The authored world: the ground of the seven islands by the same height law the renderer samples (without
// the continents, which the renderer adds itself) and of the islet, a volcano whose flat crater floor stands
// above 1.02 on the vent direction, then the props of `planWorldProps`.
velmora::DazirMesh makeWorldMesh();

// The world mesh file's bytes ("VMOCEAN1", version 1, counts, stride 80, vertices, indices).
std::vector<std::uint8_t> encodeWorldMesh(const velmora::DazirMesh& mesh);

} // namespace dazir_content
