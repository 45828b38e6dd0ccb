/*
 * Sets up the renderer's GPU objects, takes in the scenes and settings it draws from, and brings
 * rendering to an end. The constructor chooses between a render thread and a plain device queue,
 * then makes the shadow textures and samplers, throwing if one is refused. The setters store their
 * scene and, for growth and keepsakes, raise a revision number that marks the change. Optional
 * parts such as echo and keepsakes depend on the shared resources, so their methods check for
 * these before using them. The destructor stops rendering and waits for committed buffers before
 * the members go away.
 */
#include "velmora/world/frame/DazirRenderer.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "tessavin/world/AuroraResponse.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/core/DazirRendererError.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/planet/RestCosmosSettings.hpp"

#include <limits>

namespace velmora {

namespace {

std::shared_ptr<kit::Device> requireDevice(const DazirRenderSurface& view)
{
    auto device = view.device();
    if (!device) {
        throw DazirRendererError(DazirRendererError::Kind::noGpuDevice);
    }
    return device;
}

// A missing queue is reported with the same error kind as a missing device, so callers cannot tell
// the two apart.
std::shared_ptr<kit::CommandQueue> requireQueue(kit::Device& device)
{
    auto queue = device.makeCommandQueue();
    if (!queue) {
        throw DazirRendererError(DazirRendererError::Kind::noGpuDevice);
    }
    return queue;
}

// A square target of the sun's view: the shadow map's depth or the clouds' shadow.
std::shared_ptr<kit::Texture> makeSunTexture(kit::Device& device, kit::PixelFormat format, std::uint32_t size,
                                             const char* label)
{
    kit::TextureDescriptor d;
    d.pixelFormat = format;
    d.width = d.height = size;
    d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    // Both uses are needed: the texture is drawn into from the sun's view and then read by shaders
    // in later passes.
    d.usage = kit::TextureDescriptor::shaderRead | kit::TextureDescriptor::renderTarget;
    d.label = label;
    auto texture = device.makeTexture(d);
    if (!texture) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    return texture;
}

std::shared_ptr<kit::SamplerState> makeSampler(kit::Device& device, kit::SamplerDescriptor::Filter filter,
                                               bool repeat, bool comparison)
{
    kit::SamplerDescriptor d;
    d.minFilter = d.magFilter = filter;
    if (repeat) {
        d.sAddressMode = d.tAddressMode = d.rAddressMode = kit::SamplerDescriptor::AddressMode::repeat;
    }
    if (comparison) {
        // With this function a lookup yields a pass where the reference depth is less than or
        // equal to the stored depth, not the depth itself.
        d.compareFunction = kit::DepthStencilDescriptor::CompareFunction::lessEqual;
    }
    auto sampler = device.makeSamplerState(d);
    if (!sampler) {
        throw DazirRendererError(DazirRendererError::Kind::resources);
    }
    return sampler;
}

} // namespace

DazirRenderer::DazirRenderer(const DazirRenderSurface& view, Borrowed shared)
    : DazirRenderer(view, std::move(shared), Services())
{
}

DazirRenderer::DazirRenderer(const DazirRenderSurface& view, Borrowed shared, Services services)
    : shared_(std::move(shared)), services_(std::move(services))
{
    // Both clocks are dereferenced without a check, so the services must supply them. lastFrame
    // starts from the same reading as the lightning epoch, which keeps the time before
    // construction out of the first frame's step.
    lightningEpoch = services_.uptimeClock->uptime();
    lastFrame = lightningEpoch;
    breathingEpoch = services_.wallClock->now().seconds;
    climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::living, 1);
    auroraSettings.response = tessavin::AuroraResponse::relative(0.5, 0);
    // deepSkyDimming calls this function whenever no override is set, and calling an empty
    // std::function throws. The default therefore has to be in place before any frame.
    if (!services_.restCosmosEnabled) {
        services_.restCosmosEnabled = [] { return RestCosmosSettings::isEnabled(); };
    }
    device_ = requireDevice(view);
    // A given thread is shared with its other users; a group alone gets a new thread of its own.
    // With neither, renderThread_ stays empty and frames go through the device's queue, which is
    // what stopRendering tests for.
    if (shared_.renderThread || shared_.renderGroup) {
        renderThread_ = shared_.renderThread ? shared_.renderThread
                                             : std::make_shared<kit::RenderThread>(shared_.renderGroup,
                                                                                   kit::MainQueue::shared());
        queue_ = std::make_shared<kit::CommandQueue>(renderThread_);
    } else {
        queue_ = requireQueue(*device_);
    }
    camera.clearance = shared_.clearance;
    // echo_ exists only when the shared resources have an echo part. setEchoScene relies on this
    // when it reads the layout after testing echo_ alone.
    if (shared_.resources && shared_.resources->echo) {
        echo_ = std::make_unique<DazirEchoFrameState>(device_);
    }
    const bool light = shared_.resources && shared_.resources->shading == DazirShaderLibrary::Variant::light;
    const std::uint32_t mapSize = light ? softwareShadowMapSize : shadowMapSize;
    shadowTexture_ = makeSunTexture(*device_, kit::PixelFormat::depth32Float, mapSize, "Sun shadow depth");
    // The test of light comes first because it is true only when the resources exist, which makes
    // the two member reads after it valid. The copy has the same size and format as the main
    // shadow map.
    if (light && shared_.resources->shadowCopyPipeline && shared_.resources->stillLandIndexBuffer) {
        stillLandShadowTexture_ =
            makeSunTexture(*device_, kit::PixelFormat::depth32Float, mapSize, "Still land shadow depth");
    }
    if (shared_.resources && shared_.resources->cloudShadowPipeline) {
        cloudShadowTexture_ = makeSunTexture(*device_, kit::PixelFormat::rgba16Float, cloudShadowSize,
                                             "Cloud shadow from the sun");
    }
    // The programs declare plain samplers; these are the sampler states the passes bind beside them.
    using Filter = kit::SamplerDescriptor::Filter;
    samplers_.repeating = makeSampler(*device_, Filter::linear, true, false);
    samplers_.comparison = makeSampler(*device_, Filter::linear, false, true);
    samplers_.nearest = makeSampler(*device_, Filter::nearest, false, false);
    samplers_.linear = makeSampler(*device_, Filter::linear, false, false);
    telemetry_ = services_.telemetry;
    // Only a renderer that was fully made counts: a failure above throws before this line.
    if (shared_.ledger) {
        shared_.ledger->rendererStarted(*device_);
    }
}

DazirRenderer::~DazirRenderer()
{
    // Frames still on the GPU call back into this renderer when they complete: let them finish first (on a
    // render thread, only its current pass; the frames after it complete as failures).
    stopRendering(std::numeric_limits<double>::infinity());
    // Runs after stopRendering, so no wait starts while the render thread still has work to give
    // up. Buffers in any other state than committed are passed over.
    for (const auto& buffer : pendingBuffers_) {
        if (buffer && buffer->status() == kit::CommandBuffer::Status::committed) {
            buffer->waitUntilCompleted();
        }
    }
    // Balances rendererStarted. The destructor does not run for a constructor that threw, so a
    // failed renderer is neither started nor ended in the ledger.
    if (shared_.ledger) {
        shared_.ledger->rendererEnded(*device_);
    }
}

// Returns whether rendering ended within the given seconds. On a shared thread the first call's
// answer is kept and returned to later callers, whatever time they pass. With no render thread
// there is nothing to stop, and the answer is true.
bool DazirRenderer::stopRendering(double seconds)
{
    if (shared_.renderThread) {
        // The thread goes on for the renderer it came from: only this one's frames end, once (a later call
        // would withdraw that renderer's frames committed since).
        if (!withdrawn_) {
            withdrawn_ = true;
            withdrawnInTime_ = renderThread_->withdrawCommitted(seconds);
        }
        return withdrawnInTime_;
    }
    return renderThread_ ? renderThread_->stop(seconds) : true;
}

void DazirRenderer::setEcosystemState(std::optional<tessavin::WorldEcosystemState> state)
{
    // Both comparisons need the old state, so they come before the move below replaces it.
    const bool presence = state.has_value() != ecosystemState_.has_value();
    const bool moved =
        state && ecosystemState_ && state->presentationTime != ecosystemState_->presentationTime;
    ecosystemState_ = std::move(state);
    // The arrival time restarts when a state appears, disappears or carries a new presentation
    // time. Receiving the same presentation time twice keeps the earlier arrival.
    if (presence || moved) {
        ecosystemReceivedAt = time;
    }
    // The weather clock follows the world once, from the first state: later states never move it.
    if (!hasRestoredWorldClimate && ecosystemState_) {
        weatherTime = ecosystemState_->presentationTime;
        hasRestoredWorldClimate = true;
        restoreClimateOnNextFrame = true;
    }
}

void DazirRenderer::setEchoScene(const tessavin::WorldEchoScene& scene)
{
    // Stored even without echo_, because advanceKeepsakes takes today's key from this scene.
    echoScene_ = scene;
    if (echo_) {
        echo_->update(scene, shared_.resources->echo->layout);
        echoRevision_ = echo_->revision();
    }
}

void DazirRenderer::setKeepsakeScene(const tessavin::KeepsakeScene& scene)
{
    // Compared before the assignment, so the revision rises only when the items differ. The scene
    // itself is passed on in either case, with a null layout when there is no keepsake GPU part.
    const bool changed = scene.items != keepsakeScene_.items;
    keepsakeScene_ = scene;
    if (changed) {
        ++keepsakeRevision_;
    }
    const DazirKeepsakeGPU* gpu = shared_.resources ? shared_.resources->keepsakes.get() : nullptr;
    keepsakes_.update(scene, gpu ? &gpu->layout() : nullptr);
}

void DazirRenderer::advanceKeepsakes(float elapsed)
{
    DazirKeepsakeGPU* gpu = shared_.resources ? shared_.resources->keepsakes.get() : nullptr;
    if (gpu == nullptr) {
        return;
    }
    // The day is set before advancing, so this step already works with the current key. The
    // callback runs only when advance returns a value.
    keepsakes_.setToday(echoScene_.todayKey);
    if (const auto presented = keepsakes_.advance(elapsed, reducedMotion, *gpu);
        presented && onKeepsakePresented) {
        onKeepsakePresented(*presented);
    }
}

std::optional<tessavin::KeepsakeSceneItem> DazirRenderer::pickKeepsake(kit::Float3 hit)
{
    if (!shared_.resources || !shared_.resources->keepsakes) {
        return std::nullopt;
    }
    auto item = keepsakes_.pick(hit);
    // A hit moves the caption anchor to the picked item and clears the one last reported; a miss
    // leaves both as they were.
    if (item) {
        echoCaptionAnchor = keepsakes_.anchor(item->id);
        reportedEchoAnchor.reset();
    }
    return item;
}

void DazirRenderer::setGrowthScene(std::optional<tessavin::WorldGrowthScene> scene)
{
    growthScene_ = std::move(scene);
    growth_.scene = growthScene_;
    // Raised on every call, even for an equal or empty scene, unlike the keepsake revision.
    ++growthRevision_;
}

void DazirRenderer::setCatalogSettings(WorldCatalogSettings settings)
{
    const bool siteChanged = settings.scenicSite != catalogSettings_.scenicSite;
    catalogSettings_ = std::move(settings);
    // Only a change of site resets the orbit, elevation and dolly and stops the camera's input.
    // Other settings can change without moving the view the user has set.
    if (siteChanged) {
        catalogOrbit = 0;
        catalogElevation = 0.36f;
        catalogDolly = 1;
        camera.stopInput();
    }
}

void DazirRenderer::setCameraInput(const DazirCameraInput& input)
{
    // While a scenic site or catalogue asset is shown, the world camera gets empty input and holds
    // still. Active input still counts as interaction below.
    camera.input = !showsScenicSite() && !inspectsCatalog() ? input : DazirCameraInput{};
    if (input.isActive()) {
        setSecondsSinceInteraction(0);
    }
}

void DazirRenderer::setSecondsSinceInteraction(double seconds)
{
    const double previous = secondsSinceInteraction_;
    secondsSinceInteraction_ = seconds;
    // Signals the start of an interaction, not each event in it: a fall from 0.3 to 0 calls back,
    // one from 0.1 to 0 does not. The field is written first, so the callback already sees the new
    // value.
    if (previous > 0.25 && seconds == 0 && onInteractionStarted) {
        onInteractionStarted();
    }
}

std::optional<DazirRenderer::KeepsakeLookTarget> DazirRenderer::keepsakeLookTarget(const kit::UUID& id) const
{
    if (!shared_.resources || !shared_.resources->keepsakes) {
        return std::nullopt;
    }
    const auto target = keepsakes_.lookTarget(id, shared_.resources->keepsakes->layout());
    if (!target) {
        return std::nullopt;
    }
    return KeepsakeLookTarget{target->point, target->seaward, target->placed};
}

// For ten seconds after a manual start, lightning plays from a fixed point in its timeline: 3 s in
// gives 25.14401465. Before the start and from 10 s on, the ordinary lightning time is used.
double DazirRenderer::frameLightningTime() const
{
    const double sincePreview = lightningTime - manualLightningStart;
    return sincePreview >= 0 && sincePreview < 10 ? sincePreview + 22.14401465 : lightningTime;
}

bool DazirRenderer::supportsMemoryless() const
{
    return DazirSceneTargets::supportsMemoryless(*device_, services_.environment);
}

void DazirRenderer::ensureSceneTargets(std::uint32_t width, std::uint32_t height)
{
    if (sceneTargets_.matches(width, height)) {
        return;
    }
    // Made whole before it replaces the old set: a refusal throws here and the old set stays, so the next
    // frame's size check fails again and retries every target.
    const bool light = shared_.resources && shared_.resources->shading == DazirShaderLibrary::Variant::light;
    sceneTargets_ = DazirSceneTargets::make(*device_, width, height, shared_.sceneSampleCount,
                                            supportsMemoryless(), light);
}

void DazirRenderer::releaseSceneTargets()
{
    sceneTargets_ = {};
    // The next frame must be drawn, even when nothing else changed.
    lastStillSignature.reset();
}

} // namespace velmora
