#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/core/DazirUniforms.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kit {
class Buffer;
class Device;
class RenderCommandEncoder;
class RenderPipelineState;
class ShaderLibrary;
} // namespace kit

namespace velmora {

struct CatalogPack;

// The world catalog on the GPU, made once per shared GPU set: the manifest, the drifting copies, one vertex
// and one index buffer with all fifty assets at both levels of detail, and the six pipelines. Immutable after
// construction; renderers pass their settings and clocks on every call.
class DazirCatalogGPU {
  public:
    enum class Pass { surface = 0, transparent = 1, underwater = 2, underwaterGlass = 3, shadow = 4 };

    // The per-draw record at vertex buffer index 2.
    struct Instance {
        kit::Float4x4 model;
        kit::Float4 motion; // deformation clock, flag, amplitude gain, pass mode
    };

    // Per-renderer storage a frame's drawing reuses, so a frame allocates nothing once it has warmed up.
    struct Scratch {
        struct Posed {
            const CatalogAsset* asset = nullptr;
            kit::Float4x4 model;
            float distanceSquared = 0;
            std::size_t order = 0; // position in the scene, which equal distances keep
        };
        std::vector<CatalogAsset> assets;
        std::vector<Posed> posed;
    };

    static constexpr float detailAngle = 0.045f;
    static constexpr float gliderFlag = 512;

    // Loads the process's manifest and pack. Throws DazirAssetLoader::AssetError for a missing or broken pack
    // and kit::GpuError when a pipeline or buffer cannot be made.
    DazirCatalogGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples);
    // The same from a manifest and a pack already read.
    DazirCatalogGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples,
                    CatalogManifest manifest, const CatalogPack& pack);

    // Ecosystem visitors first, then the manifest assets shown, then the drifting copies shown, into `into`
    // (its storage reused).
    static void sceneAssets(const CatalogManifest& manifest, std::span<const CatalogAsset> driftingAssets,
                            const WorldCatalogSettings& settings, std::vector<CatalogAsset>& into);
    static std::vector<CatalogAsset> sceneAssets(const CatalogManifest& manifest,
                                                 std::span<const CatalogAsset> driftingAssets,
                                                 const WorldCatalogSettings& settings);

    // Encodes one catalog pass into an open encoder whose other bindings the caller has set.
    void draw(kit::RenderCommandEncoder& encoder, Pass pass, const DazirUniforms& uniforms,
              const WorldCatalogSettings& settings, float time, Scratch& scratch) const;

    // The wake list: a header (count, 0, 0, 0), then nine records per source (numbers 10, 11, 14).
    void wakeSamples(const WorldCatalogSettings& settings, float time, float waterTime, float zoom,
                     std::vector<kit::Float4>& into) const;
    std::vector<kit::Float4> wakeSamples(const WorldCatalogSettings& settings, float time, float waterTime,
                                         float zoom) const;

    // The ecosystem instances whose asset the viewer can actually see this frame, in sample order.
    std::vector<std::string> presentedEcosystemIDs(const WorldCatalogSettings& settings, float time,
                                                   float waterTime, float zoom, const DazirUniforms& uniforms,
                                                   Scratch& scratch) const;

    // Where an asset stands in this frame: the ecosystem pose, else its catalog pose, or the studio pose
    // when the catalog is isolated.
    static kit::Float4x4 pose(const CatalogAsset& asset, const WorldCatalogSettings& settings, float time,
                              float waterTime, float zoom);
    static kit::Float4x4 studioPose(float scale);
    static bool passesZoneFilter(const CatalogAsset& asset, const WorldCatalogSettings& settings);

    CatalogManifest manifest;
    std::vector<CatalogAsset> driftingAssets;
    std::shared_ptr<kit::Buffer> vertexBuffer;
    std::shared_ptr<kit::Buffer> indexBuffer;
    std::shared_ptr<kit::RenderPipelineState> surfacePipeline;
    std::shared_ptr<kit::RenderPipelineState> transparentPipeline;
    std::shared_ptr<kit::RenderPipelineState> underwaterPipeline;
    std::shared_ptr<kit::RenderPipelineState> underwaterGlassPipeline;
    std::shared_ptr<kit::RenderPipelineState> shadowPipeline;
    std::shared_ptr<kit::RenderPipelineState> studioPipeline;

    // The pipeline that draws the catalog (or a part placed with its assets) in a pass.
    const std::shared_ptr<kit::RenderPipelineState>& pipeline(Pass pass) const;

  private:
    void collectPosed(Pass pass, const DazirUniforms& uniforms, const WorldCatalogSettings& settings,
                      float time, kit::Float3 camera, Scratch& scratch) const;
};

static_assert(sizeof(DazirCatalogGPU::Instance) == 80, "the catalog's per-draw record is 80 bytes");
static_assert(offsetof(DazirCatalogGPU::Instance, motion) == 64);

} // namespace velmora
