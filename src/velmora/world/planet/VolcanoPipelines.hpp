#pragma once

#include <cstdint>
#include <memory>

namespace kit {
class Device;
class RenderPipelineState;
class ShaderLibrary;
} // namespace kit

namespace velmora {

// The volcano's two pipelines, made once per shared GPU set: the solid layer (pool and embers) and the
// smoke layer (the ash column's camera-facing discs).
class VolcanoPipelines {
  public:
    // Throws the platform's error when a pipeline cannot be made.
    VolcanoPipelines(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples);

    std::shared_ptr<kit::RenderPipelineState> solid;
    std::shared_ptr<kit::RenderPipelineState> smoke;
};

} // namespace velmora
