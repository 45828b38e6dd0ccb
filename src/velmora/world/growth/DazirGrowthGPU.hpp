#pragma once

#include "velmora/world/growth/DazirGrowthLayout.hpp"
#include "velmora/world/growth/GrowthFloraManifest.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kit {
class Buffer;
class Device;
class RenderPipelineState;
} // namespace kit

namespace velmora {

class DazirCatalogGPU;

// The growth flora every renderer shares: the slot layout, the species manifest, all species at both levels
// of detail in one vertex and one index buffer, and the catalog's two pipelines, whose vertex format the
// flora shares. Immutable once built.
class DazirGrowthGPU {
  public:
    using ResourceURL = std::function<std::optional<std::filesystem::path>(std::string_view name,
                                                                           std::string_view extension)>;

    static constexpr std::string_view vertexLabel = "Focus growth flora (generated, baked), two LODs";
    static constexpr std::string_view packExtension = "oceanassets";

    // Finds, reads and checks the three resources. Throws DazirAssetLoader::AssetError (`unavailable` for a
    // missing, undecodable or rejected file or a buffer that cannot be made; `invalid` with "growth species",
    // "growth layout", "growth counts", "growth non-finite vertex" or "growth index") or kit::FileError when
    // the pack cannot be read. The pack's size is compared on its descriptor before a byte of it is read.
    DazirGrowthGPU(kit::Device& device, const DazirCatalogGPU& catalog, const ResourceURL& resourceURL);

    // The pack's expected byte count, 24 + 96·vertices + 12·triangles; none when it cannot be represented.
    static std::optional<std::uint64_t> packSize(const GrowthFloraManifest& manifest);

    DazirGrowthLayout layout;
    GrowthFloraManifest manifest;
    std::shared_ptr<kit::Buffer> vertexBuffer;
    std::shared_ptr<kit::Buffer> indexBuffer;
    std::shared_ptr<kit::RenderPipelineState> surfacePipeline;
    std::shared_ptr<kit::RenderPipelineState> shadowPipeline;
    std::vector<int> speciesMesh;  // per layout species: the first manifest species of that id
    std::vector<int> butterflies;  // manifest species of kind "butterfly", in manifest order
    std::vector<float> unitRadius; // per manifest species: half the diagonal of its first level's bounds
};

} // namespace velmora
