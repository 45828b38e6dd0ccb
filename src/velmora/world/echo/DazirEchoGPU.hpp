#pragma once

#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/echo/DazirEchoLayout.hpp"
#include "velmora/world/echo/DazirEchoMeshes.hpp"

#include <cstdint>
#include <memory>

namespace kit {
class Buffer;
class Device;
class RenderPipelineState;
class ShaderLibrary;
} // namespace kit

namespace velmora {

class DazirCatalogGPU;

// The echo bay's process-wide GPU half: six pipelines, the proxy meshes in one vertex and one index buffer,
// and the two catalog assets drawn as authored (the glass float, number 4, and the message bottle, number 2).
// Built once with the shared GPU set, immutable afterwards.
class DazirEchoGPU {
  public:
    // Throws DazirAssetLoader::AssetError::unavailable when the catalog lacks the float or the bottle or a
    // buffer cannot be made, and kit::GpuError when a pipeline cannot be made.
    DazirEchoGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples,
                 std::shared_ptr<const DazirCatalogGPU> catalog, DazirEchoLayout layout);

    DazirEchoLayout layout;
    std::shared_ptr<const DazirCatalogGPU> catalog;
    CatalogAsset floatAsset;
    CatalogAsset bottleAsset;
    CatalogAsset bottle; // placed in the bay
    std::shared_ptr<kit::RenderPipelineState> surfacePipeline, beadPipeline, transparentPipeline,
        underwaterPipeline, shadowPipeline, ropePipeline;
    std::shared_ptr<kit::Buffer> proxyVertices;
    std::shared_ptr<kit::Buffer> proxyIndices;
    DazirEchoMeshes::Range bead, coarseBall, ball, net, inner;
};

} // namespace velmora
