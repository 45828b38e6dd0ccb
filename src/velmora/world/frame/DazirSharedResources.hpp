#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/camera/DazirCameraClearance.hpp"
#include "velmora/world/echo/DazirEchoLayout.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/core/DazirVertex.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Buffer;
class ComputePipelineState;
class DepthStencilState;
class Device;
class GpuShareGroup;
class RenderPipelineState;
class ShaderLibrary;
class Texture;
} // namespace kit

namespace velmora {

class DazirCatalogGPU;
class DazirCosmosGPU;
class DazirEchoGPU;
class DazirGrowthGPU;
class DazirKeepsakeGPU;
class DazirLandTiles;
class DazirLandmarkGPU;
class DazirWaterMesh;
class IslandVolcanoGPU;
class VolcanoPipelines;

// The heavy GPU objects every ocean view on one GPU shares: the shader library's pipelines, the depth states,
// the world, water, underwater and reef meshes, the rock textures, the cloud noise and the content parts.
// Built once per share group on its worker thread (see DazirSharedRegistry), immutable afterwards.
class DazirSharedResources {
  public:
    using Pipeline = std::shared_ptr<kit::RenderPipelineState>;

    // What a build reads from outside; tests replace any of it.
    struct Environment {
        std::function<DazirShaderLibrary::Made(kit::Device&)> library;
        std::function<std::shared_ptr<DazirCatalogGPU>(kit::Device&, const kit::ShaderLibrary&,
                                                       std::uint32_t)>
            catalog;
        std::function<DazirGeometry::World()> world;
        std::function<DazirMesh()> reef;
        std::function<std::optional<std::filesystem::path>(std::string_view name, std::string_view extension)>
            resourceURL;
        // Whether textures may have four samples per pixel.
        std::function<bool(kit::Device&)> supportsFourSamples;
        // One line for the system log.
        std::function<void(const std::string&)> log;
        // The group the set is built for: the keepsakes load their models with a context of their own in
        // it. Without one the cove stays empty.
        std::shared_ptr<kit::GpuShareGroup> shareGroup;
        // The program's resources, shader library and asset files.
        static Environment standard();
    };

    static constexpr std::uint32_t tiledWaterIndexCount = 786'432;
    static constexpr std::array<std::uint8_t, 3> neutralRockBytes = {100, 128, 202};
    static inline const std::array<std::string, 3> rockNames = {"Color", "Displacement", "Roughness"};

    // Builds the set on the calling thread, which owns `device`'s context. Throws on a fatal step (the
    // shader compiler's error, the platform's pipeline error, kit::GpuError for missing GPU memory).
    static std::shared_ptr<const DazirSharedResources> build(kit::Device& device,
                                                             const Environment& environment);

    // The triangles of the swimming animals (material 9 or 10 on a triangle's first vertex).
    static std::vector<std::uint32_t> underwaterIndices(std::span<const DazirVertex> vertices,
                                                        std::span<const std::uint32_t> indices);
    // The world mesh past its sea, split for a shadow map that keeps the land between frames: `still` holds
    // the triangles whose every vertex stands still (what the vertex program leaves where it was authored),
    // `moving` the rest (the sea's own vertices, floating and swimming things, plants that grow with the
    // richness).
    struct ShadowIndices {
        std::vector<std::uint32_t> still;
        std::vector<std::uint32_t> moving;
    };
    static ShadowIndices shadowIndices(std::span<const DazirVertex> vertices,
                                       std::span<const std::uint32_t> indices, std::uint32_t firstIndex);
    // The world mesh's obstacle boxes: solid triangles (materials 1…8) merged per 0.08 cell.
    static DazirCameraClearance cameraClearance(std::span<const DazirVertex> vertices,
                                                std::span<const std::uint32_t> indices);

    std::uint32_t sampleCount = 1;
    DazirShaderLibrary::Origin shaderOrigin = DazirShaderLibrary::Origin::source;
    // The library's variant; frames drawn with the light one also draw the costly side targets smaller.
    DazirShaderLibrary::Variant shading = DazirShaderLibrary::Variant::full;
    std::shared_ptr<kit::Texture> cloudNoise;
    std::array<std::shared_ptr<kit::Texture>, 3> rockTextures;
    std::shared_ptr<DazirCatalogGPU> catalog;
    std::shared_ptr<VolcanoPipelines> volcanoPipelines;
    std::shared_ptr<IslandVolcanoGPU> volcano;
    std::optional<DazirEchoLayout> echoLayout;   // the bay's layout, for the echo floats' GPU part
    std::shared_ptr<DazirEchoGPU> echo;          // none without the layout, the catalog or its two assets
    std::shared_ptr<DazirLandmarkGPU> landmarks; // the sea stacks; none without the catalog or a sound asset
    std::shared_ptr<DazirGrowthGPU> growth;      // the growth flora; none without the catalog or sound files
    std::shared_ptr<DazirCosmosGPU> cosmos;
    // The cove's keepsakes; none without their layout, the catalog's bottle, their programs or a group.
    std::shared_ptr<DazirKeepsakeGPU> keepsakes;
    Pipeline cloudPipeline, lightningPipeline, rainPipeline, skyPipeline, worldPipeline, shadowPipeline,
        compositePipeline, auroraPipeline, underwaterPipeline;
    Pipeline cloudShadowPipeline; // the light programs only
    // The light programs only, with the tiled sea: the still land's tiles, placed without animating them.
    Pipeline stillWorldPipeline;
    // The light programs only, with the tiled sea: copies the still land's shadow depth into a frame's map.
    Pipeline shadowCopyPipeline;
    std::shared_ptr<kit::ComputePipelineState> surfaceResolvePipeline;
    std::shared_ptr<kit::DepthStencilState> depthState;
    std::shared_ptr<kit::DepthStencilState> skyDepthState;
    DazirCameraClearance clearance;
    std::shared_ptr<kit::Buffer> vertexBuffer;
    std::shared_ptr<kit::Buffer> indexBuffer;
    std::uint32_t indexCount = 0;
    std::uint32_t waterIndexCount = 0;
    std::shared_ptr<DazirWaterMesh> waterMesh;
    std::shared_ptr<kit::Buffer> waterIndexBuffer;
    std::shared_ptr<kit::Buffer> underwaterIndexBuffer;
    std::uint32_t underwaterIndexCount = 0;
    std::shared_ptr<kit::Buffer> reefVertexBuffer;
    std::shared_ptr<kit::Buffer> reefIndexBuffer;
    std::uint32_t reefIndexCount = 0;
    std::shared_ptr<kit::Buffer> motionEmitterBuffer;
    // The light programs only, with the tiled sea: `shadowIndices` of the mesh past its sea.
    std::shared_ptr<kit::Buffer> stillLandIndexBuffer;
    std::uint32_t stillLandIndexCount = 0;
    std::shared_ptr<kit::Buffer> movingLandIndexBuffer;
    std::uint32_t movingLandIndexCount = 0;
    // The groups of `stillLandIndexBuffer` by where they lie on the globe, for the camera's frames.
    std::shared_ptr<const DazirLandTiles> landTiles;
    // The light programs only: the groups of `reefIndexBuffer` (its first `reefIndexCount` indices, then
    // their coarse lists), for the underwater view.
    std::shared_ptr<const DazirLandTiles> reefTiles;

  private:
    static std::array<std::shared_ptr<kit::Texture>, 3> makeRockTextures(kit::Device& device,
                                                                         const Environment& environment);
    static std::optional<DazirEchoLayout> loadEchoLayout(const Environment& environment);
};

} // namespace velmora
