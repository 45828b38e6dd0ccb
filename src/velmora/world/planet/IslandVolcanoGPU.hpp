#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirUniforms.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"
#include "velmora/world/planet/VolcanoRecords.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {
class Buffer;
class Device;
class RenderCommandEncoder;
} // namespace kit

namespace velmora {

class VolcanoPipelines;

// The island volcano's eruption on the GPU: the static pool and ember meshes, the embers' trajectories and
// the plume records. Everything that moves is computed in the programs from the seconds since the eruption
// began, so this object holds no per-frame state.
class IslandVolcanoGPU {
  public:
    static constexpr float eventSeconds = 120;
    static constexpr int maximumLights = 24;

    // Throws kit::GpuError when the pool's buffers cannot be made; missing ember
    // buffers only leave the embers out.
    IslandVolcanoGPU(kit::Device& device, IslandVolcanoGeometry::Resources resources);

    // One layer (solid or smoke) into the open main-pass encoder; nothing outside 0 < elapsed < 120.
    void draw(kit::RenderCommandEncoder& encoder, const DazirUniforms& uniforms, float elapsed,
              const VolcanoPipelines& pipelines, bool smoke) const;

    // The summit's light appended to a light list (a header, then two records per light) while it glows.
    void addLights(std::vector<kit::Float4>& list, float elapsed) const;
    std::vector<kit::Float4> addingLights(std::vector<kit::Float4> list, float elapsed) const;

    // smoothstep(0, 12, t) · (1 − smoothstep(42, 110, t)).
    static float heat(float elapsed);
    VolcanoTiming timing(float elapsed) const;
    static std::vector<VolcanoFragmentUniform>
    fragmentRecords(const std::vector<IslandVolcanoGeometry::Fragment>&);
    static std::vector<VolcanoPlumeUniform> plumeRecords(const std::vector<IslandVolcanoGeometry::Plume>&);

    IslandVolcanoGeometry::Resources resources;
    std::shared_ptr<kit::Buffer> lavaVertices;
    std::shared_ptr<kit::Buffer> lavaIndices;
    std::shared_ptr<kit::Buffer> ejectaVertices; // none without fragments
    std::shared_ptr<kit::Buffer> ejectaIndices;
    std::shared_ptr<kit::Buffer> fragments;
    std::vector<VolcanoPlumeUniform> plumes;
};

} // namespace velmora
