/*
 * Builds the catalog's buffers and pipelines and decides which assets make up a scene and where
 * each one stands. Construction loads the manifest and pack, uploads the geometry and makes one
 * pipeline per kind of pass, throwing if a step fails. After that the static helpers do the
 * per-frame work from settings and clocks alone: sceneAssets lists visitors, manifest assets and
 * drifting copies, and pose chooses between the studio, ecosystem and catalog placement.
 */
#include "velmora/world/catalog/DazirCatalogGPU.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/core/DazirRenderPipeline.hpp"

namespace velmora {

namespace {

using kit::PixelFormat;

CatalogManifest sharedManifest()
{
    const auto& manifest = CatalogManifest::shared();
    if (!manifest) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    return *manifest;
}

CatalogPack sharedPack()
{
    const DazirAssetLoader loader(DazirAssetSearch::process(false));
    return CatalogPack::load(CatalogManifest::shared(), loader);
}

// Throws rather than returning null, so the constructor never finishes with a missing buffer. The
// label serves in the error text first and is moved into the buffer only on success.
std::shared_ptr<kit::Buffer> upload(kit::Device& device, const void* bytes, std::size_t length,
                                    std::string label)
{
    auto buffer = device.makeBuffer(length, bytes);
    if (!buffer) {
        throw kit::GpuError("No GPU memory for " + label);
    }
    buffer->setLabel(std::move(label));
    return buffer;
}

// Keeps the element's own storage when it already holds one, so a steady scene copies without allocating.
void put(std::vector<CatalogAsset>& into, std::size_t& used, const CatalogAsset& asset)
{
    if (used < into.size()) {
        into[used] = asset;
    } else {
        into.push_back(asset);
    }
    ++used;
}

// Without the full catalog, drifting copies depend on what has settled: asset 12 must be there for
// any of them, and copies of asset 9 also need 9 itself. If 12 alone has settled, copies of other
// numbers show and those of 9 do not.
bool showsDrift(const CatalogAsset& copy, const WorldCatalogSettings& settings)
{
    if (!settings.luminousDrift || (settings.inspect && settings.isolate)) {
        return false;
    }
    if (settings.enabled) {
        return true;
    }
    if (!settings.settled.contains(12)) {
        return false;
    }
    return copy.number != 9 || settings.settled.contains(9);
}

} // namespace

DazirCatalogGPU::DazirCatalogGPU(kit::Device& device, const kit::ShaderLibrary& library,
                                 std::uint32_t samples)
    : DazirCatalogGPU(device, library, samples, sharedManifest(), sharedPack())
{
}

// The drifting copies are made from the manifest member, not the parameter, which has been moved
// from by then. This relies on manifest being declared before driftingAssets in the class.
DazirCatalogGPU::DazirCatalogGPU(kit::Device& device, const kit::ShaderLibrary& library,
                                 std::uint32_t samples, CatalogManifest manifest_, const CatalogPack& pack)
    : manifest(std::move(manifest_)), driftingAssets(CatalogDrift::instances(manifest.assets))
{
    // The result is dropped on purpose: the call fills the lane and coast caches now, so that the
    // costly mesh parsing and probing does not land in the first frame that asks for them.
    DazirEcosystemMotion::safeLanes();
    vertexBuffer = upload(device, pack.vertices.data(), pack.vertices.size() * sizeof(CatalogVertex),
                          "50 original articulated assets, two LODs");
    indexBuffer = upload(device, pack.indices.data(), pack.indices.size() * sizeof(std::uint32_t),
                         "Catalog asset indices");

    using P = DazirRenderPipeline;
    const auto scene = P::opaque(PixelFormat::rgba16Float);
    const auto glass = P::alphaBlended(PixelFormat::rgba16Float);
    const auto hidden = P::masked(scene);
    const auto depth = PixelFormat::depth32Float;
    surfacePipeline =
        P{"catalogVertex", "catalogFragment", {scene, scene}, depth, samples}.make(device, library);
    transparentPipeline =
        P{"catalogVertex", "catalogFragment", {glass, hidden}, depth, samples}.make(device, library);
    // The underwater pipelines write one colour target at a single sample, unlike the surface ones
    // with two targets at the caller's sample count, so they fit only a pass laid out the same
    // way.
    underwaterPipeline =
        P{"catalogVertex", "catalogUnderwaterFragment", {scene}, depth, 1}.make(device, library);
    underwaterGlassPipeline =
        P{"catalogVertex", "catalogUnderwaterFragment", {glass}, depth, 1}.make(device, library);
    // No fragment function and no colour targets: this pipeline writes depth alone.
    shadowPipeline = P{"catalogShadowVertex", std::nullopt, {}, depth, 1}.make(device, library);
    studioPipeline =
        P{"dazirSkyVertex", "catalogStudioFragment", {scene, scene}, depth, samples}.make(device, library);
}

// Overwrites the elements of `into` from the front and counts them in `used`, keeping their
// storage. Visitors and settled assets can appear together, since visitors carry their own ids.
void DazirCatalogGPU::sceneAssets(const CatalogManifest& manifest,
                                  std::span<const CatalogAsset> driftingAssets,
                                  const WorldCatalogSettings& settings, std::vector<CatalogAsset>& into)
{
    std::size_t used = 0;
    for (const CatalogAsset& visitor :
         DazirEcosystemMotion::visitors(manifest.assets, settings, DazirEcosystemMotion::safeLanes())) {
        put(into, used, visitor);
    }
    for (const CatalogAsset& asset : manifest.assets) {
        if (settings.enabled) {
            put(into, used, asset);
            continue;
        }
        const auto progress = settings.settled.find(asset.number);
        if (progress == settings.settled.end()) {
            continue;
        }
        put(into, used, asset);
        // A settling species grows in from 35% of its size: progress 0 gives 0.35, 0.5 gives
        // 0.675, and from 0.999 on the scale is left exactly as in the manifest. Negative progress
        // counts as 0.
        if (progress->second < 0.999f) {
            into[used - 1].scale = asset.scale * (0.35f + 0.65f * std::max(progress->second, 0.0f));
        }
    }
    for (const CatalogAsset& copy : driftingAssets) {
        if (showsDrift(copy, settings)) {
            put(into, used, copy);
        }
    }
    // Drops what a larger scene left behind the last element written; without it stale assets
    // would be drawn.
    into.resize(used);
}

std::vector<CatalogAsset> DazirCatalogGPU::sceneAssets(const CatalogManifest& manifest,
                                                       std::span<const CatalogAsset> driftingAssets,
                                                       const WorldCatalogSettings& settings)
{
    std::vector<CatalogAsset> assets;
    sceneAssets(manifest, driftingAssets, settings, assets);
    return assets;
}

// Swaps the model's y and z axes and flips x. The two changes together keep the handedness, so the
// asset is turned, not mirrored, and is set at z = 1.7.
kit::Float4x4 DazirCatalogGPU::studioPose(float scale)
{
    kit::Float4x4 model;
    model.columns[0] = {-scale, 0, 0, 0};
    model.columns[1] = {0, 0, scale, 0};
    model.columns[2] = {0, scale, 0, 0};
    model.columns[3] = {0, 0, 1.7f, 1};
    return model;
}

// The order matters: an isolated inspection overrides everything, then a matching ecosystem
// sample, and the catalog's own motion is the fallback when the ecosystem gives no pose.
kit::Float4x4 DazirCatalogGPU::pose(const CatalogAsset& asset, const WorldCatalogSettings& settings,
                                    float time, float waterTime, float zoom)
{
    if (settings.inspect && settings.isolate) {
        return studioPose(asset.scale);
    }
    if (const auto visitor =
            DazirEcosystemMotion::pose(asset, settings, waterTime, zoom, DazirEcosystemMotion::safeLanes())) {
        return visitor->model;
    }
    return CatalogMotion::pose(asset, time, waterTime, zoom).model;
}

// The inspected asset passes whatever the zone setting, so choosing another zone cannot hide it.
bool DazirCatalogGPU::passesZoneFilter(const CatalogAsset& asset, const WorldCatalogSettings& settings)
{
    return settings.zone == "all" || settings.zone == asset.zone ||
           (settings.inspect && asset.number == settings.selected);
}

} // namespace velmora
