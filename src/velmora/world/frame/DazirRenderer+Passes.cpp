/*
 * Encodes one frame of the planet as a chain of GPU passes, with later passes reading what earlier
 * ones drew. encodeFrame settles the uniforms and catalogue settings, lets prepareLists fill the
 * cloud cells, lights, wakes and visible index ranges, then encodes the sun shadows, cloud shadow,
 * underwater view, main scene, clouds, aurora and composite. The pass methods take much of this
 * from members instead of arguments, so they depend on encodeFrame having run prepareLists first
 * and on its order of calls. An isolated catalogue view leaves out growth, landmarks, echoes,
 * keepsakes, the volcano and the weather.
 */
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/planet/DazirLandTiles.hpp"
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/core/DazirRendererError.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/planet/IslandVolcanoGPU.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include <algorithm>

namespace velmora {

namespace {

using Pass = kit::RenderPassDescriptor;
using Primitive = kit::RenderCommandEncoder::PrimitiveType;
using IndexType = kit::RenderCommandEncoder::IndexType;
using CullMode = kit::RenderCommandEncoder::CullMode;

// Pass labels are static text, copied into the passes' inline label storage: naming them allocates nothing.
constexpr const char* frameLabel = "Dazir: shadows → HDR scene → reflections and film response";
constexpr const char* shadowLabel = "Directional shadow map";
constexpr const char* stillLandShadowLabel = "Still land's shadow from the sun";
constexpr const char* cloudShadowLabel = "Cloud shadow from the sun";
constexpr const char* underwaterLabel = "Submerged coral and marine life";
constexpr const char* mainLabel = "Sky, waves and authored islands";
constexpr const char* resolveLabel = "Match surface metadata to resolved depth";

constexpr const char* cloudLabel = "Half-resolution depth bounded cloud volumes";
constexpr const char* auroraLabel = "Translucent atmospheric light curtains";
constexpr const char* compositeLabel = "Water reflections, aurora, bloom and tone mapping";

// Vertices per instance, then instances. Six vertices make a quad of two triangles, so rain is 768
// quads (4608 vertices) and lightning 48; the aurora draws 64,512 vertices, or 21,504 triangles,
// for each of its five layers.
constexpr std::uint32_t rainVertices = 6, rainInstances = 768;
constexpr std::uint32_t lightningVertices = 6, lightningInstances = 48;
constexpr std::uint32_t auroraVertices = 64'512, auroraLayers = 5;

const DazirSharedResources& requireResources(const std::shared_ptr<const DazirSharedResources>& set)
{
    if (!set) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    return *set;
}

// Starts the attachment from a clear and keeps the result, since later passes sample these
// textures. A caller that wants a multisample resolve changes storeAction afterwards, as
// encodeMainPass does; calling this again would undo that.
void clearColour(Pass::ColorAttachment& attachment, const std::shared_ptr<kit::Texture>& texture,
                 Pass::ClearColor clear)
{
    attachment.texture = texture;
    attachment.loadAction = Pass::LoadAction::clear;
    attachment.clearColor = clear;
    attachment.storeAction = Pass::StoreAction::store;
}

// Clears to 1, the far plane, so that the first surface drawn in front of it passes the "less"
// test. As with colour, a resolve has to be set up after this call.
void clearDepth(Pass::DepthAttachment& attachment, const std::shared_ptr<kit::Texture>& texture)
{
    attachment.texture = texture;
    attachment.loadAction = Pass::LoadAction::clear;
    attachment.clearDepth = 1.0;
    attachment.storeAction = Pass::StoreAction::store;
}

// Three vertices and no index buffer: the bound vertex program has to place them so that the one
// triangle covers the target.
void fullScreenTriangle(kit::RenderCommandEncoder& encoder)
{
    encoder.drawPrimitives(Primitive::triangle, 0, 3);
}

// Binds the list's contents, not the vector object: ten entries of four floats are 160 bytes. An
// empty list would bind zero bytes, perhaps from a null pointer; prepareLists starts lights_ and
// wakes_ with one zero entry, so that does not arise.
template <typename T>
void fragmentBytes(kit::RenderCommandEncoder& encoder, const std::vector<T>& list, std::uint32_t index)
{
    encoder.setFragmentBytes(list.data(), list.size() * sizeof(T), index);
}

} // namespace

// The braces fill Inputs by position: three values from the climate, three from the caller, one
// from the uniforms. Swapping amount, size and evolution would still compile, so the order has to
// stay in step with the struct.
DazirCloudCells::Inputs DazirRenderer::cloudInputs(const tessavin::WorldClimateState& climate, float amount,
                                                   float size, float evolution, const DazirUniforms& uniforms)
{
    return {climate.cloudCoverage, climate.storm, climate.cloudEvolution, amount, size, evolution,
            uniforms.cloudTuning.z};
}

// Unlike worldHidden, this does not look at enabled, and it judges the settings passed in. During
// a frame those are the ones catalogFrame_.prepare returned, not catalogSettings_.
bool DazirRenderer::catalogIsolated(const WorldCatalogSettings& settings) const
{
    return settings.inspect && settings.isolate;
}

// Common start for passes that draw the world mesh: both faces shown, the vertices in slot 0 and
// the uniforms in slot 1 of both stages. Pipeline and depth state are left to the caller.
void DazirRenderer::bindGeometry(kit::RenderCommandEncoder& encoder, const DazirUniforms& uniforms) const
{
    encoder.setCullMode(CullMode::none);
    encoder.setVertexBuffer(shared_.resources->vertexBuffer, 0, 0);
    encoder.setVertexBytes(&uniforms, sizeof uniforms, 1);
    encoder.setFragmentBytes(&uniforms, sizeof uniforms, 1);
}

// Reads the renderer's own settings and needs all three flags: with the catalogue disabled,
// inspect and isolate alone leave the world visible.
bool DazirRenderer::worldHidden() const
{
    return catalogSettings_.enabled && catalogSettings_.inspect && catalogSettings_.isolate;
}

// Draws sea and land with the pipeline the caller has bound. Without water ranges the whole mesh
// goes down in one call; with them the sea is drawn tile by tile and the land separately. Land
// ranges suit the main pass only, because that branch binds stillWorldPipeline and worldPipeline
// itself and would replace the shadow pipeline in a sun pass.
void DazirRenderer::drawWorld(kit::RenderCommandEncoder& encoder,
                              const std::vector<DazirWaterMesh::Range>* water,
                              const std::vector<DazirWaterMesh::Range>* land) const
{
    if (worldHidden()) {
        return;
    }
    const DazirSharedResources& set = *shared_.resources;
    if (!water || !set.waterIndexBuffer) {
        encoder.drawIndexedPrimitives(Primitive::triangle, set.indexCount, IndexType::uint32, set.indexBuffer,
                                      0);
        return;
    }
    // The authored mesh keeps its sea first: skip it and draw the visible tiles in its place. The tiles wind
    // the other way round, so their front faces are the ones culled.
    //
    // The sea goes down before the land. Both are opaque under a "less" depth test, so the order leaves the
    // picture as it is; but land drawn first is shaded in full where the sea then covers it (the far side of
    // the globe, the shelves below the surface), while land drawn second fails the depth test there before
    // it is shaded: on a software rasteriser about 40 % of the land's cost.
    encoder.setCullMode(CullMode::front);
    // Ranges count indices, with end exclusive, while the buffer offset is in bytes at 4 per
    // uint32: start 300 and end 900 draw 600 indices from byte 1200.
    for (const DazirWaterMesh::Range& range : *water) {
        encoder.drawIndexedPrimitives(Primitive::triangle, range.end - range.start, IndexType::uint32,
                                      set.waterIndexBuffer, std::size_t{range.start} * 4);
    }
    // Both faces again, or the land would lose its front ones to the sea's setting.
    encoder.setCullMode(CullMode::none);
    if (land && set.landTiles && set.stillWorldPipeline) {
        // A software rasteriser runs every vertex on the one thread that submits the draw: the still land
        // past the horizon or outside the view is left out before it gets there, and what is left is only
        // placed, not animated.
        encoder.setRenderPipelineState(set.stillWorldPipeline);
        for (const DazirWaterMesh::Range& range : *land) {
            encoder.drawIndexedPrimitives(Primitive::triangle, range.end - range.start, IndexType::uint32,
                                          set.stillLandIndexBuffer, std::size_t{range.start} * 4);
        }
        // The moving triangles need the animating pipeline. Binding it even when there are none
        // leaves the encoder with the pipeline encodeMainPass had set.
        encoder.setRenderPipelineState(set.worldPipeline);
        if (set.movingLandIndexCount > 0) {
            encoder.drawIndexedPrimitives(Primitive::triangle, set.movingLandIndexCount, IndexType::uint32,
                                          set.movingLandIndexBuffer, 0);
        }
        return;
    }
    // Without land tiles the land is the rest of the authored buffer: 900 indices, 600 of them
    // water, leave 300 to read from byte 2400. A mesh of nothing but water ends here with no draw.
    if (set.indexCount > set.waterIndexCount) {
        encoder.drawIndexedPrimitives(Primitive::triangle, set.indexCount - set.waterIndexCount,
                                      IndexType::uint32, set.indexBuffer,
                                      std::size_t{set.waterIndexCount} * 4);
    }
}

// Gathers on the CPU what several passes share, so it has to run before the first of them and
// after catalogFrameTime_ is set. The three range flags are cleared and set again only when the
// matching tile set exists; while one is false the draws fall back to whole index buffers and
// never touch ranges from an earlier frame.
void DazirRenderer::prepareLists(const DazirUniforms& u, const WorldCatalogSettings& settings,
                                 float volcanoTime, bool volcanoShown)
{
    const DazirSharedResources& set = *shared_.resources;
    DazirCloudCells::build(cloudInputs(climate, cloudAmount, cloudSize, cloudEvolution, u), cloudCells_);
    // Drops last frame's entries and leaves one of zeros, so the list is never empty when the
    // passes bind it, even if nothing adds a light.
    lights_.assign(1, kit::Float4{0, 0, 0, 0});
    wakes_.assign(1, kit::Float4{0, 0, 0, 0});
    if (set.catalog) {
        // Fills catalogScratch_.assets, which lightSamples reads next, so these two calls cannot
        // trade places.
        DazirCatalogGPU::sceneAssets(set.catalog->manifest, set.catalog->driftingAssets, settings,
                                     catalogScratch_.assets);
        CatalogDrift::lightSamples(catalogScratch_.assets, settings, catalogFrameTime_, u.life.w, u.frame.z,
                                   lights_);
        set.catalog->wakeSamples(settings, catalogFrameTime_, u.life.w, u.frame.z, wakes_);
    }
    if (volcanoShown) {
        set.volcano->addLights(lights_, volcanoTime);
    }
    hasWaterRanges_ = false;
    if (set.waterMesh) {
        const kit::Float3 eye{u.camera.x, u.camera.y, u.camera.z};
        const kit::Float3 sun{u.sun.x, u.sun.y, u.sun.z};
        // The level from the last frame goes in and the new one comes out, so waterLevel carries
        // over between frames. One call yields both sets of ranges: camera for the main pass and
        // light for the shadow map.
        waterLevel = set.waterMesh->ranges(u.model, u.viewProjection, eye, sun, waterLevel, waterRanges_);
        hasWaterRanges_ = true;
    }
    hasLandRanges_ = false;
    if (set.landTiles) {
        set.landTiles->ranges(u.model, u.viewProjection, {u.camera.x, u.camera.y, u.camera.z},
                              {u.frame.x, u.frame.y}, landRanges_);
        hasLandRanges_ = true;
    }
    hasReefRanges_ = false;
    if (set.reefTiles) {
        set.reefTiles->ranges(u.model, u.viewProjection, {u.camera.x, u.camera.y, u.camera.z},
                              {u.frame.x, u.frame.y}, reefRanges_);
        hasReefRanges_ = true;
    }
    // Takes the day from services_.today when one is supplied and from the wall clock otherwise.
    // It is worked out once here, so the whole frame shades with the same moment.
    continentShading_ =
        continentClimate_.uniform(weatherTime + weatherOffset, weatherPreset,
                                  services_.today ? services_.today() : services_.wallClock->now());
}

// Encodes the passes into the buffer without committing it, and returns the settings the frame was
// drawn with. It throws a resources error when the output, a required target or the shared set is
// missing. The menu scene is captured only when both a time and a place to store it are given.
const WorldCatalogSettings& DazirRenderer::encodeFrame(kit::CommandBuffer& buffer,
                                                       const std::shared_ptr<kit::Texture>& output,
                                                       const DazirUniforms& given,
                                                       std::optional<double> menuSceneAt,
                                                       std::optional<MenuPlanetSceneSnapshot>* menuScene)
{
    // With a kept land shadow every pass reads (and the moving things draw) the map at the held sun view.
    bool drawStillLand = false;
    // hold works on heldUniforms_ in place, and its result says whether the kept map must be drawn
    // again. Everything below should use u and not given: mixing them would look surfaces up from
    // one sun view in a map drawn from another.
    if (stillLandShadowTexture_) {
        heldUniforms_ = given;
        drawStillLand = sunShadowHold_.hold(heldUniforms_);
    }
    const DazirUniforms& u = stillLandShadowTexture_ ? heldUniforms_ : given;
    const DazirSceneTargets& t = sceneTargets_;
    // Only the targets that every frame needs are checked here. The underwater, cloud, aurora and
    // multisample textures are optional and are tested where they would be drawn into.
    if (!t.sceneColor || !t.sceneSurface || !t.sceneDepth || !output) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    const DazirSharedResources& set = requireResources(shared_.resources);
    DazirCatalogFrame::Inputs inputs;
    inputs.settings = &catalogSettings_;
    inputs.ecosystem = ecosystemState_ ? &*ecosystemState_ : nullptr;
    inputs.ecosystemReceivedAt = ecosystemReceivedAt;
    inputs.time = time;
    inputs.preview = worldInput.isPreview;
    inputs.reducedMotion = reducedMotion;
    inputs.catalogTime = catalogTime;
    inputs.catalog = set.catalog.get();
    // Comes before whatever depends on the settings: the catalogue time, the isolation tests and
    // the frame's lists all start from this result.
    const WorldCatalogSettings& settings = catalogFrame_.prepare(inputs, u);
    catalogFrameTime_ = catalogTime + settings.timeOffset;

    // A running preview wins over a real eruption; with neither, the time is empty and
    // volcanoShown stays false. A preview at 0 seconds still counts, because the optional is
    // tested and not its value.
    const std::optional<float> volcanoTime = volcanoPreviewElapsed ? volcanoPreviewElapsed
                                             : volcanoEventID      ? std::optional<float>(volcanoElapsed)
                                                                   : std::nullopt;
    const bool volcanoShown =
        volcanoTime && !catalogIsolated(settings) && set.volcano && set.volcanoPipelines;
    prepareLists(u, settings, volcanoTime.value_or(0), volcanoShown);
    // Decided once for the whole frame: where a pass finds echoShown_ true, prepare has already
    // run. The pixel scale is kept as well, because encodeMainPass needs the same one for the
    // rope.
    echoShown_ = echo_ && !catalogIsolated(settings);
    if (echoShown_) {
        echoPixelsPerRadian_ = pixelsPerRadian(output->height());
        echo_->prepare(u, echoPixelsPerRadian_);
    }
    keepsakesShown_ = set.keepsakes && !catalogIsolated(settings);
    if (keepsakesShown_) {
        keepsakes_.prepare(u, pixelsPerRadian(output->height()), *set.keepsakes);
    }
    buffer.label = frameLabel;
    // The anchor set by pickEcho is projected with this frame's own uniforms, so the reported
    // point agrees with the picture being encoded.
    if (echoCaptionAnchor) {
        reportEchoAnchor(*echoCaptionAnchor, u);
    }

    // Has to come before encodeShadowPass, which copies this map into its own. When nothing
    // changed, the map of an earlier frame is used again.
    if (drawStillLand) {
        encodeStillLandShadowPass(buffer, u);
    }
    encodeShadowPass(buffer, u, settings);
    encodeCloudShadowPass(buffer, u);
    encodeUnderwaterPass(buffer, u, settings);
    encodeMainPass(buffer, u, settings, volcanoTime.value_or(0), volcanoShown);
    // The main pass resolves colour and depth itself, but not the surface values. They have to
    // agree with the depth that was kept, so a compute step writes them, one thread per output
    // pixel: 1920 × 1080 makes 240 × 135 groups of 8 × 8. It must follow the main pass and precede
    // the composite, which reads sceneSurface.
    if (t.multisampleSurface && t.multisampleDepth) {
        auto resolve = buffer.makeComputeCommandEncoder(resolveLabel);
        resolve.setComputePipelineState(set.surfaceResolvePipeline);
        resolve.setTexture(t.multisampleSurface, 0);
        resolve.setTexture(t.multisampleDepth, 1);
        resolve.setTexture(t.sceneSurface, 2);
        resolve.dispatchThreads({output->width(), output->height(), 1}, {8, 8, 1});
        resolve.endEncoding();
    }
    encodeHalfResolutionPasses(buffer, u, settings);
    encodeComposite(buffer, output, u);
    if (menuSceneAt && menuScene) {
        *menuScene = captureMenuScene(u, settings, *menuSceneAt);
    }
    return settings;
}

// Opens a depth-only pass from the sun and returns the encoder still open: the caller draws and
// then has to call endEncoding. Both sun maps start here with the same pipeline and bias, so kept
// land has the depth it would have had if drawn afresh.
kit::RenderCommandEncoder DazirRenderer::beginSunDepth(kit::CommandBuffer& buffer,
                                                       const std::shared_ptr<kit::Texture>& depth,
                                                       const char* label, const DazirUniforms& u) const
{
    const DazirSharedResources& set = *shared_.resources;
    Pass pass;
    clearDepth(pass.depthAttachment, depth);
    pass.label = label;
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(set.shadowPipeline);
    encoder.setDepthStencilState(set.depthState);
    encoder.setDepthBias(0.0005f, 1.2f, 0.005f);
    bindGeometry(encoder, u);
    return encoder;
}

// drawWorldShadow goes first: it may fill the whole map from the kept land, and its other branch
// relies on the shadow pipeline that beginSunDepth has just bound. The objects after it add their
// own depth to the same map.
void DazirRenderer::encodeShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                     const WorldCatalogSettings& settings)
{
    const DazirSharedResources& set = *shared_.resources;
    auto encoder = beginSunDepth(buffer, shadowTexture_, shadowLabel, u);
    drawWorldShadow(encoder, u);
    if (set.catalog) {
        set.catalog->draw(encoder, DazirCatalogGPU::Pass::shadow, u, settings, catalogFrameTime_,
                          catalogScratch_);
    }
    if (set.growth && !catalogIsolated(settings)) {
        growth_.draw(encoder, DazirGrowthFrameState::Pass::shadow, *set.growth, u, catalogFrameTime_);
    }
    if (set.landmarks && !catalogIsolated(settings)) {
        set.landmarks->draw(encoder, DazirLandmarkGPU::Pass::shadow, u);
    }
    // echoShown_ and keepsakesShown_ already include the isolation test, which is why it is not
    // repeated for them here or in the later passes.
    if (echoShown_) {
        echo_->draw(encoder, DazirEchoFrameState::Pass::shadow, *set.echo, u, reducedMotion);
        echo_->drawBottle(encoder, DazirCatalogGPU::Pass::shadow, *set.echo, u, catalogFrameTime_);
    }
    if (keepsakesShown_) {
        keepsakes_.draw(encoder, DazirKeepsakeFrameState::Pass::shadow, *set.keepsakes, u);
        keepsakes_.drawBottle(encoder, DazirCatalogGPU::Pass::shadow, *set.keepsakes, u, catalogFrameTime_);
    }
    encoder.endEncoding();
}

// The land's triangles that stand still, at the held sun view: drawn only when that view or the planet's
// placement changed, the one part of a software rasteriser's frame whose cost is the same at any size.
void DazirRenderer::encodeStillLandShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u)
{
    // Does not ask worldHidden: the map outlives the frame, and skipping a redraw while the world
    // is hidden would leave the old sun view in it when the world returns.
    const DazirSharedResources& set = *shared_.resources;
    auto encoder = beginSunDepth(buffer, stillLandShadowTexture_, stillLandShadowLabel, u);
    encoder.drawIndexedPrimitives(Primitive::triangle, set.stillLandIndexCount, IndexType::uint32,
                                  set.stillLandIndexBuffer, 0);
    encoder.endEncoding();
}

void DazirRenderer::drawWorldShadow(kit::RenderCommandEncoder& encoder, const DazirUniforms& u) const
{
    const DazirSharedResources& set = *shared_.resources;
    // The kept map holds nothing but still land, so this path also needs the water ranges to
    // complete the picture. Lacking either, the mesh is drawn directly, whole if there are no
    // ranges.
    if (!stillLandShadowTexture_ || !hasWaterRanges_) {
        drawWorld(encoder, hasWaterRanges_ ? &waterRanges_.light : nullptr);
        return;
    }
    if (worldHidden()) {
        return;
    }
    // The kept land first, its depth written texel for texel (a program that writes its depth takes no
    // bias: the land's was applied when it was drawn), then the sea's sun-facing tiles and the moving
    // triangles over it, as the whole mesh would have drawn them.
    encoder.setRenderPipelineState(set.shadowCopyPipeline);
    encoder.setFragmentTexture(stillLandShadowTexture_, 0);
    encoder.setFragmentSamplerState(samplers_.nearest, 0);
    fullScreenTriangle(encoder);
    // The copy left its own pipeline bound, so the shadow pipeline goes back before the sea is
    // drawn. bindGeometry turns culling off, so front-face culling has to be set after it.
    encoder.setRenderPipelineState(set.shadowPipeline);
    bindGeometry(encoder, u);
    encoder.setCullMode(CullMode::front);
    for (const DazirWaterMesh::Range& range : waterRanges_.light) {
        encoder.drawIndexedPrimitives(Primitive::triangle, range.end - range.start, IndexType::uint32,
                                      set.waterIndexBuffer, std::size_t{range.start} * 4);
    }
    encoder.setCullMode(CullMode::none);
    if (set.movingLandIndexCount > 0) {
        encoder.drawIndexedPrimitives(Primitive::triangle, set.movingLandIndexCount, IndexType::uint32,
                                      set.movingLandIndexBuffer, 0);
    }
}

// The light programs read the clouds' shadow from a small picture of it seen from the sun, drawn once a
// frame, in place of marching the 24 cells towards the sun for every lit pixel.
void DazirRenderer::encodeCloudShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u)
{
    const DazirSharedResources& set = *shared_.resources;
    if (!cloudShadowTexture_ || !set.cloudShadowPipeline) {
        return;
    }
    Pass pass;
    clearColour(pass.colorAttachments[0], cloudShadowTexture_, {1, 1, 1, 1});
    pass.label = cloudShadowLabel;
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(set.cloudShadowPipeline);
    encoder.setVertexBytes(&u, sizeof u, 1);
    encoder.setFragmentBytes(&u, sizeof u, 1);
    // sizeof covers the cells only while cloudCells_ stores them in place, as a std::array does.
    // Turned into a vector, it would bind only as many bytes as the vector object itself takes.
    encoder.setFragmentBytes(cloudCells_.data(), sizeof cloudCells_, 5);
    encoder.setFragmentTexture(set.cloudNoise, 6);
    encoder.setFragmentSamplerState(samplers_.repeating, 6);
    fullScreenTriangle(encoder);
    encoder.endEncoding();
}

// Texture and sampler share one slot number, and the underwater and main passes both bind them
// through here, so the two stay alike. Without the texture nothing is bound.
void DazirRenderer::bindCloudShadow(kit::RenderCommandEncoder& encoder) const
{
    if (cloudShadowTexture_) {
        encoder.setFragmentTexture(cloudShadowTexture_, cloudShadowIndex);
        encoder.setFragmentSamplerState(samplers_.linear, cloudShadowIndex);
    }
}

// Draws what lies below the surface into a colour and depth pair of its own, which encodeMainPass
// then binds for the world's programs. Solid things come first with depth writes on, glass after
// them. Without both targets the pass is left out.
void DazirRenderer::encodeUnderwaterPass(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                         const WorldCatalogSettings& settings)
{
    const DazirSceneTargets& t = sceneTargets_;
    if (!t.underwaterColor || !t.underwaterDepth) {
        return;
    }
    const DazirSharedResources& set = *shared_.resources;
    Pass pass;
    clearColour(pass.colorAttachments[0], t.underwaterColor, {0, 0, 0, 0});
    clearDepth(pass.depthAttachment, t.underwaterDepth);
    pass.label = underwaterLabel;
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(set.underwaterPipeline);
    encoder.setDepthStencilState(set.depthState);
    bindGeometry(encoder, u);
    encoder.setFragmentBytes(cloudCells_.data(), sizeof cloudCells_, 5);
    encoder.setFragmentTexture(set.cloudNoise, 6);
    encoder.setFragmentSamplerState(samplers_.repeating, 6);
    encoder.setFragmentTexture(shadowTexture_, 0);
    encoder.setFragmentSamplerState(samplers_.comparison, 0);
    bindCloudShadow(encoder);
    fragmentBytes(encoder, lights_, 4);
    if (set.underwaterIndexCount > 0) {
        encoder.drawIndexedPrimitives(Primitive::triangle, set.underwaterIndexCount, IndexType::uint32,
                                      set.underwaterIndexBuffer, 0);
    }
    if (set.reefIndexCount > 0) {
        // Slot 0 holds the reef's vertices from here on, so anything indexed against the world
        // mesh has to be drawn above this line.
        encoder.setVertexBuffer(set.reefVertexBuffer, 0, 0);
        drawReef(encoder, set);
    }
    if (set.catalog) {
        set.catalog->draw(encoder, DazirCatalogGPU::Pass::underwater, u, settings, catalogFrameTime_,
                          catalogScratch_);
    }
    if (set.landmarks && !catalogIsolated(settings)) {
        set.landmarks->draw(encoder, DazirLandmarkGPU::Pass::underwater, u);
    }
    if (echoShown_) {
        echo_->draw(encoder, DazirEchoFrameState::Pass::underwater, *set.echo, u, reducedMotion);
        echo_->drawBottle(encoder, DazirCatalogGPU::Pass::underwater, *set.echo, u, catalogFrameTime_);
    }
    if (keepsakesShown_) {
        keepsakes_.drawBottle(encoder, DazirCatalogGPU::Pass::underwater, *set.keepsakes, u,
                              catalogFrameTime_);
    }
    // Glass is tested against the depth but must not write it: the main pass samples
    // underwaterDepth, which should keep the solid surfaces. The state changes only when some
    // glass could follow.
    if (set.catalog || echoShown_ || keepsakesShown_) {
        encoder.setDepthStencilState(set.skyDepthState);
    }
    if (set.catalog) {
        set.catalog->draw(encoder, DazirCatalogGPU::Pass::underwaterGlass, u, settings, catalogFrameTime_,
                          catalogScratch_);
    }
    if (echoShown_) {
        echo_->drawBottle(encoder, DazirCatalogGPU::Pass::underwaterGlass, *set.echo, u, catalogFrameTime_);
    }
    if (keepsakesShown_) {
        keepsakes_.drawBottle(encoder, DazirCatalogGPU::Pass::underwaterGlass, *set.keepsakes, u,
                              catalogFrameTime_);
    }
    encoder.endEncoding();
}

// Expects the reef's vertex buffer and the underwater pipeline to be bound already. An empty
// reefRanges_ with the flag set means that no tile is in view and draws nothing; a cleared flag
// means there was no tile set, and draws the whole reef.
void DazirRenderer::drawReef(kit::RenderCommandEncoder& encoder, const DazirSharedResources& set) const
{
    if (!hasReefRanges_) {
        encoder.drawIndexedPrimitives(Primitive::triangle, set.reefIndexCount, IndexType::uint32,
                                      set.reefIndexBuffer, 0);
        return;
    }
    // A software rasteriser runs every vertex on the one thread that submits the draw, and the reef's
    // corals are far finer than the underwater view's pixels from afar: only its tiles the camera may see,
    // each coarse where the picture cannot tell.
    for (const DazirWaterMesh::Range& range : reefRanges_) {
        encoder.drawIndexedPrimitives(Primitive::triangle, range.end - range.start, IndexType::uint32,
                                      set.reefIndexBuffer, std::size_t{range.start} * 4);
    }
}

// Draws the visible scene into colour target 0 and surface target 1, and the order matters: solid
// things, then the sky behind them, then what is transparent, with the weather last. The shadow
// maps, the light lists and the underwater view must be complete before it starts.
void DazirRenderer::encodeMainPass(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                   const WorldCatalogSettings& settings, float volcanoTime, bool volcanoShown)
{
    const DazirSceneTargets& t = sceneTargets_;
    const DazirSharedResources& set = *shared_.resources;
    Pass pass;
    pass.label = mainLabel;
    auto& colour = pass.colorAttachments[0];
    auto& surface = pass.colorAttachments[1];
    if (t.multisampleColor) {
        clearColour(colour, t.multisampleColor, {0, 0, 0, 0});
        // The colour samples are needed only for the resolve, so they are not stored. Surface and
        // depth samples are, because the compute step in encodeFrame still reads them.
        colour.storeAction = Pass::StoreAction::multisampleResolve;
        colour.resolveTexture = t.sceneColor;
    } else {
        clearColour(colour, t.sceneColor, {0, 0, 0, 0});
    }
    clearColour(surface, t.multisampleSurface ? t.multisampleSurface : t.sceneSurface, {0, 0, 0, 0});
    if (t.multisampleDepth) {
        clearDepth(pass.depthAttachment, t.multisampleDepth);
        // Depth is both stored and resolved: the compute step reads the samples, the cloud, aurora
        // and composite passes the result. The min filter keeps the nearest one, so samples of
        // 0.4, 0.9, 1 and 1 become 0.4 and an edge pixel counts as the near surface.
        pass.depthAttachment.storeAction = Pass::StoreAction::storeAndMultisampleResolve;
        pass.depthAttachment.resolveTexture = t.sceneDepth;
        pass.depthAttachment.resolveFilter = Pass::DepthResolveFilter::min;
    } else {
        clearDepth(pass.depthAttachment, t.sceneDepth);
    }
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    bindGeometry(encoder, u);
    encoder.setFragmentBytes(cloudCells_.data(), sizeof cloudCells_, 5);
    encoder.setFragmentTexture(set.cloudNoise, 6);
    encoder.setFragmentSamplerState(samplers_.repeating, 6);
    encoder.setDepthStencilState(set.depthState);
    // Must be bound before drawWorld, which draws the sea and the whole-mesh case with whatever
    // pipeline it finds.
    encoder.setRenderPipelineState(set.worldPipeline);
    encoder.setFragmentBuffer(set.motionEmitterBuffer, 0, 2);
    fragmentBytes(encoder, wakes_, 3);
    fragmentBytes(encoder, lights_, 4);
    encoder.setFragmentBytes(&continentShading_, sizeof continentShading_, 10);
    encoder.setFragmentTexture(shadowTexture_, 0);
    encoder.setFragmentSamplerState(samplers_.comparison, 0);
    bindCloudShadow(encoder);
    // Rock textures start at slot 1 because 0 is the shadow map. Slots 4 and 5 are taken just
    // below, so three rock textures fit; a fourth would be replaced. Texture slots are counted
    // apart from the byte slots above, where 4 and 5 hold the lights and the cloud cells.
    for (std::uint32_t k = 0; k < set.rockTextures.size(); ++k) {
        encoder.setFragmentTexture(set.rockTextures[k], k + 1);
        encoder.setFragmentSamplerState(samplers_.repeating, k + 1);
    }
    encoder.setFragmentTexture(t.underwaterColor, 4);
    encoder.setFragmentSamplerState(samplers_.linear, 4);
    encoder.setFragmentTexture(t.underwaterDepth, 5);
    encoder.setFragmentSamplerState(samplers_.nearest, 5);
    drawWorld(encoder, hasWaterRanges_ ? &waterRanges_.camera : nullptr,
              hasLandRanges_ ? &landRanges_ : nullptr);

    const bool isolated = catalogIsolated(settings);
    // Isolation alone removes the surroundings; the studio backdrop also needs the catalogue to be
    // enabled.
    const bool studio = settings.enabled && isolated;
    if (set.catalog) {
        set.catalog->draw(encoder, DazirCatalogGPU::Pass::surface, u, settings, catalogFrameTime_,
                          catalogScratch_);
    }
    if (set.growth && !isolated) {
        growth_.draw(encoder, DazirGrowthFrameState::Pass::surface, *set.growth, u, catalogFrameTime_);
    }
    if (set.landmarks && !isolated) {
        set.landmarks->draw(encoder, DazirLandmarkGPU::Pass::surface, u);
    }
    if (echoShown_) {
        echo_->draw(encoder, DazirEchoFrameState::Pass::surface, *set.echo, u, reducedMotion);
        echo_->drawBottle(encoder, DazirCatalogGPU::Pass::surface, *set.echo, u, catalogFrameTime_);
    }
    if (keepsakesShown_) {
        // The keepsake programs sample the model's base colour at fragment texture 7.
        encoder.setFragmentSamplerState(samplers_.repeating, 7);
        keepsakes_.draw(encoder, DazirKeepsakeFrameState::Pass::surface, *set.keepsakes, u);
        keepsakes_.drawBottle(encoder, DazirCatalogGPU::Pass::surface, *set.keepsakes, u, catalogFrameTime_);
    }
    if (volcanoShown) {
        set.volcano->draw(encoder, u, volcanoTime, *set.volcanoPipelines, false);
    }

    // The sky fills what the scene left at the far plane.
    encoder.setDepthStencilState(set.skyDepthState);
    encoder.setRenderPipelineState(studio && set.catalog ? set.catalog->studioPipeline : set.skyPipeline);
    cosmos.bind(encoder, set.cosmos.get(), u.breath.y, u.life.w, reducedMotion);
    if (set.cosmos) {
        // The keepsakes may have left the repeating sampler in slot 7. The cosmos textures are
        // read with the linear one, so this has to stay after the keepsakes' surface draw and
        // before the triangle.
        encoder.setFragmentSamplerState(samplers_.linear, 7);
        encoder.setFragmentSamplerState(samplers_.linear, 8);
    }
    fullScreenTriangle(encoder);

    // What follows lies over a finished background. The bound state writes no depth, so if these
    // were drawn before the sky, it would find the far plane behind them and paint over them.
    if (set.catalog) {
        set.catalog->draw(encoder, DazirCatalogGPU::Pass::transparent, u, settings, catalogFrameTime_,
                          catalogScratch_);
    }
    if (echoShown_) {
        echo_->drawRope(encoder, *set.echo, u, echoPixelsPerRadian_);
        echo_->draw(encoder, DazirEchoFrameState::Pass::glass, *set.echo, u, reducedMotion);
        echo_->drawBottle(encoder, DazirCatalogGPU::Pass::transparent, *set.echo, u, catalogFrameTime_);
    }
    if (keepsakesShown_) {
        keepsakes_.drawBottle(encoder, DazirCatalogGPU::Pass::transparent, *set.keepsakes, u,
                              catalogFrameTime_);
        // The lights add over everything drawn so far; the bound depth state is the renderer's.
        encoder.setDepthStencilState(set.skyDepthState);
        keepsakes_.drawLights(encoder, *set.keepsakes, u);
    }
    if (volcanoShown) {
        // Set again because the draws above may have changed the state, and the same line in the
        // keepsakes block does not run when none are shown. This is the second volcano draw,
        // flagged true; the first went down with the solid scene.
        encoder.setDepthStencilState(set.skyDepthState);
        set.volcano->draw(encoder, u, volcanoTime, *set.volcanoPipelines, true);
    }
    if (!isolated) {
        encodeWeather(encoder, u);
    }
    encoder.endEncoding();
}

void DazirRenderer::encodeWeather(kit::RenderCommandEncoder& encoder, const DazirUniforms& u) const
{
    const DazirSharedResources& set = *shared_.resources;
    // Rain, snow and bolts are camera-facing quads over the scene's depth, never writing it.
    const auto layer = [&](const std::shared_ptr<kit::RenderPipelineState>& pipeline, std::uint32_t vertices,
                           std::uint32_t instances) {
        // Pipeline, depth, culling and uniforms are all set afresh, because the draws before this
        // in the main pass leave their own behind.
        encoder.setRenderPipelineState(pipeline);
        encoder.setDepthStencilState(set.skyDepthState);
        encoder.setCullMode(CullMode::none);
        encoder.setVertexBytes(&u, sizeof u, 1);
        encoder.setFragmentBytes(&u, sizeof u, 1);
        encoder.drawPrimitives(Primitive::triangle, 0, vertices, instances);
    };
    // The stronger of the two amounts decides, so either is enough, but frame.z has to pass 0.3 as
    // well: amounts of 0 and 0.5 draw the rain at a frame.z of 0.4 and skip it at 0.25. The
    // instance count does not follow the amount; all 768 are drawn or none.
    if (std::max(u.weather.y, u.weatherDetail.x) > 0.01f && u.frame.z > 0.3f) {
        layer(set.rainPipeline, rainVertices, rainInstances);
    }
    if (u.weatherDetail.z > 0.001f) {
        layer(set.lightningPipeline, lightningVertices, lightningInstances);
    }
}

// Both passes sample sceneDepth, so they follow the main pass and its depth resolve, and they come
// before encodeComposite, which reads their textures. Each is left out when its target is missing.
void DazirRenderer::encodeHalfResolutionPasses(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                               const WorldCatalogSettings& settings)
{
    const DazirSceneTargets& t = sceneTargets_;
    const DazirSharedResources& set = *shared_.resources;
    if (t.cloudVolume) {
        Pass pass;
        clearColour(pass.colorAttachments[0], t.cloudVolume, {0, 0, 0, 1});
        const bool studio = settings.enabled && catalogIsolated(settings);
        pass.label = studio ? "" : cloudLabel;
        auto encoder = buffer.makeRenderCommandEncoder(pass);
        // In the studio the pass is still encoded, for its clear alone: this wipes an earlier
        // frame's clouds from a texture the composite goes on reading.
        if (!studio) {
            encoder.setRenderPipelineState(set.cloudPipeline);
            encoder.setFragmentBytes(cloudCells_.data(), sizeof cloudCells_, 5);
            encoder.setFragmentTexture(set.cloudNoise, 6);
            encoder.setFragmentSamplerState(samplers_.repeating, 6);
            encoder.setVertexBytes(&u, sizeof u, 1);
            encoder.setFragmentBytes(&u, sizeof u, 1);
            encoder.setFragmentTexture(t.sceneDepth, 0);
            encoder.setFragmentSamplerState(samplers_.nearest, 0);
            fullScreenTriangle(encoder);
        }
        encoder.endEncoding();
    }
    // At 0.003 or less the whole draw is left out, which saves 5 × 64,512 = 322,560 vertices.
    if (u.breath.x > 0.003f && t.auroraFront) {
        Pass pass;
        clearColour(pass.colorAttachments[0], t.auroraFront, {0, 0, 0, 0});
        pass.label = auroraLabel;
        auto encoder = buffer.makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(set.auroraPipeline);
        encoder.setVertexBytes(&u, sizeof u, 1);
        encoder.setFragmentBytes(&u, sizeof u, 1);
        encoder.setFragmentTexture(t.sceneDepth, 0);
        encoder.setFragmentSamplerState(samplers_.nearest, 0);
        encoder.setCullMode(CullMode::none);
        encoder.drawPrimitives(Primitive::triangle, 0, auroraVertices, auroraLayers);
        encoder.endEncoding();
    }
}

void DazirRenderer::encodeComposite(kit::CommandBuffer& buffer, const std::shared_ptr<kit::Texture>& output,
                                    const DazirUniforms& u)
{
    const DazirSceneTargets& t = sceneTargets_;
    const DazirSharedResources& set = *shared_.resources;
    Pass pass;
    pass.colorAttachments[0].texture = output;
    // The old contents need no loading, because the full-screen triangle writes over them.
    pass.colorAttachments[0].loadAction = Pass::LoadAction::dontCare;
    pass.colorAttachments[0].storeAction = Pass::StoreAction::store;
    pass.label = compositeLabel;
    auto encoder = buffer.makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(set.compositePipeline);
    encoder.setVertexBytes(&u, sizeof u, 1);
    encoder.setFragmentBytes(&u, sizeof u, 1);
    // The position in this array is the texture slot the composite program reads, so the order is
    // fixed by that program. Adding an input means changing the array size, the loop bound and the
    // choice of sampler together.
    const std::shared_ptr<kit::Texture>* inputs[5] = {&t.sceneColor, &t.sceneDepth, &t.sceneSurface,
                                                      &t.auroraFront, &t.cloudVolume};
    for (std::uint32_t index = 0; index < 5; ++index) {
        encoder.setFragmentTexture(*inputs[index], index);
        // Colour and aurora are filtered (bloom taps, the half-size aurora); depth and surface are read as
        // stored.
        encoder.setFragmentSamplerState(
            index == 0 || index == 3 || index == 4 ? samplers_.linear : samplers_.nearest, index);
    }
    fullScreenTriangle(encoder);
    encoder.endEncoding();
}

} // namespace velmora
