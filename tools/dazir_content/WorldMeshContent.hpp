#pragma once

#include "velmora/world/DazirMesh.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace dazir_content {

// The five fixed lamp points of the island shading (lamp 0 is the lighthouse lantern).
inline constexpr std::array<kit::Float3, 5> lampPoints = {
    kit::Float3{-0.5301657f, 0.4840432f, 0.9169493f}, kit::Float3{-0.3972596f, 0.4328592f, 0.9775069f},
    kit::Float3{-0.4087399f, 0.1679807f, 0.9898484f}, kit::Float3{-0.702335835f, -0.054392125f, 0.727623641f},
    kit::Float3{-0.881559789f, 0.172643885f, 0.547255039f}};

// The authored world: the ground of the seven islands by the same height law the renderer samples, a volcano
// whose flat crater floor stands above 1.02 on the vent direction, the lighthouse lantern and the five lamps.
velmora::DazirMesh makeWorldMesh();

// The world mesh file's bytes ("VMOCEAN1", version 1, counts, stride 80, vertices, indices).
std::vector<std::uint8_t> encodeWorldMesh(const velmora::DazirMesh& mesh);

} // namespace dazir_content
