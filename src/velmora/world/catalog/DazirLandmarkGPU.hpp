#pragma once

#include "velmora/world/camera/DazirCameraClearance.hpp"
#include "velmora/world/catalog/DazirLandmarkManifest.hpp"
#include "velmora/world/catalog/DazirLandmarkPlacement.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {
class Buffer;
class Device;
class RenderCommandEncoder;
class RenderPipelineState;
} // namespace kit

namespace velmora {

class DazirCatalogGPU;

// The three sea stacks on the GPU: the validated mesh in two buffers, one instance per site, and the
// catalog's pipelines (the stacks use the catalog's vertex format and programs). Immutable once built.
class DazirLandmarkGPU {
  public:
    enum class Pass { surface, underwater, shadow };
    using ResourceURL = std::function<std::optional<std::filesystem::path>(std::string_view name,
                                                                           std::string_view extension)>;

    static constexpr float obstacleMargin = 0.035f;
    static constexpr float farLevelSize = 0.03f;

    // Finds and reads the two resources. Throws DazirAssetLoader::AssetError for a missing, oversized or
    // unreadable file or a buffer that cannot be made, and DazirLandmarkAsset::Failure for a broken asset.
    DazirLandmarkGPU(kit::Device& device, const DazirCatalogGPU& catalog, const ResourceURL& resourceURL);

    std::vector<DazirCameraClearance::Bounds> obstacles() const;
    void draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirUniforms& uniforms) const;

    DazirLandmarkManifest manifest;
    std::vector<DazirLandmarkPlacement::Instance> instances;
    std::shared_ptr<kit::Buffer> vertexBuffer;
    std::shared_ptr<kit::Buffer> indexBuffer;
    std::shared_ptr<kit::RenderPipelineState> surfacePipeline, underwaterPipeline, shadowPipeline;
};

} // namespace velmora
