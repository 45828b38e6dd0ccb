/*
 * Prepares what echo draws share between frames, in one constructor that either finishes or
 * throws. It copies two assets out of the catalog manifest and places the bottle with the layout,
 * then makes the pipelines, and last uploads the proxy lists and keeps their index ranges. The
 * ranges count into proxyIndices, so ranges and buffers must come from the same mesh lists.
 */
#include "velmora/world/echo/DazirEchoGPU.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/core/DazirRenderPipeline.hpp"

#include <algorithm>

namespace velmora {

namespace {

// Scans in manifest order, so the first of several assets with the same number wins. The reference
// points into the manifest; the constructor copies the asset at once.
const CatalogAsset& firstNumbered(const CatalogManifest& manifest, std::int64_t number)
{
    const auto found = std::find_if(manifest.assets.begin(), manifest.assets.end(),
                                    [&](const CatalogAsset& asset) { return asset.number == number; });
    if (found == manifest.assets.end()) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    return *found;
}

// Turns a null pipeline into an exception, so the constructor can store each result unchecked. The
// message names the label, or the vertex function when there is none.
std::shared_ptr<kit::RenderPipelineState> made(const DazirRenderPipeline& description, kit::Device& device,
                                               const kit::ShaderLibrary& library)
{
    auto pipeline = description.make(device, library);
    if (!pipeline) {
        throw kit::GpuError("The GPU could not make the pipeline " +
                            description.label.value_or(description.vertex));
    }
    return pipeline;
}

} // namespace

DazirEchoGPU::DazirEchoGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples,
                           std::shared_ptr<const DazirCatalogGPU> catalog_, DazirEchoLayout layout_)
    : layout(std::move(layout_)), catalog(std::move(catalog_))
{
    if (!catalog) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    floatAsset = firstNumbered(catalog->manifest, 4);
    bottleAsset = firstNumbered(catalog->manifest, 2);
    // Reads the layout member, since the parameter it came from has been moved from by now.
    bottle = DazirEchoFrameState::placedBottle(layout, bottleAsset);

    using P = DazirRenderPipeline;
    const auto format = kit::PixelFormat::rgba16Float;
    const auto scene = P::opaque(format);
    const auto glass = P::alphaBlended(format);
    const auto hidden = P::masked(scene);
    const auto depth = kit::PixelFormat::depth32Float;
    const std::string floatLabel = "Echo echoFloatVertex";
    surfacePipeline =
        made({"echoFloatVertex", "catalogFragment", {scene, scene}, depth, samples, false, floatLabel},
             device, library);
    beadPipeline =
        made({"echoFloatVertex", "echoBeadFragment", {scene, scene}, depth, samples, false, floatLabel},
             device, library);
    transparentPipeline =
        made({"echoFloatVertex", "catalogFragment", {glass, hidden}, depth, samples, false, floatLabel},
             device, library);
    // Unlike the two pipelines before it, this one has a single colour entry and one sample, so a
    // pass using it must match that.
    underwaterPipeline =
        made({"echoFloatVertex", "catalogUnderwaterFragment", {scene}, depth, 1, false, floatLabel}, device,
             library);
    shadowPipeline =
        made({"echoFloatShadowVertex", std::nullopt, {}, depth, 1, false, "Echo echoFloatShadowVertex"},
             device, library);
    ropePipeline = made(
        {"echoRopeVertex", "echoRopeFragment", {glass, hidden}, depth, samples, false, "Echo echoRopeVertex"},
        device, library);

    // make() hands out a reference to lists that outlive this constructor, so the pointers passed
    // below stay valid during the upload.
    const DazirEchoMeshes::Proxies& proxies = DazirEchoMeshes::make();
    proxyVertices =
        device.makeBuffer(proxies.vertices.size() * sizeof(CatalogVertex), proxies.vertices.data());
    proxyIndices = device.makeBuffer(proxies.indices.size() * sizeof(std::uint32_t), proxies.indices.data());
    if (!proxyVertices || !proxyIndices) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    proxyVertices->setLabel("Echo glass float proxies");
    proxyIndices->setLabel("Echo glass float proxy indices");
    bead = proxies.bead;
    coarseBall = proxies.coarseBall;
    ball = proxies.ball;
    net = proxies.net;
    inner = proxies.inner;
}

} // namespace velmora
