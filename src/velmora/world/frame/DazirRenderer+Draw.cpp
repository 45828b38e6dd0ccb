/*
 * Runs one renderer frame: drawFrame advances the simulation, decides whether a picture is needed,
 * encodes it and commits it to the GPU queue. State moves before the decision, so a skipped frame
 * still advances clocks, climate and camera. For surfaces that draw only on change, a signature of
 * the frame's inputs is compared with that of the last submitted frame. Completion handlers, run
 * later from the queue's poll, free the in-flight slot and pass results to callbacks and
 * telemetry. Every exit after telemetry has begun goes through endFrame.
 */
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "tessavin/world/AutonomousOrbit.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "tessavin/world/WorldLightning.hpp"
#include "velmora/world/menuplanet/MenuPlanetCardActivity.hpp"
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"
#include "velmora/world/menuplanet/MenuPlanetSceneCapture.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Seconds of summed frame steps between two sound and climate reports.
constexpr float soundContextInterval = 0.2f;
// Seconds of uptime between menu scene captures: five a second at most while a card is visible,
// otherwise one every two seconds.
constexpr double menuCaptureWhileVisible = 0.2;
constexpr double menuCaptureOtherwise = 2;

} // namespace

// These words are what telemetry records as a frame's outcome. "paused" does not get there from
// drawFrame, which returns on a paused surface before a record is begun.
const char* DazirRenderer::statusWord(FrameStatus status)
{
    switch (status) {
    case FrameStatus::paused:
        return "paused";
    case FrameStatus::inFlight:
        return "inFlight";
    case FrameStatus::unchanged:
        return "unchanged";
    case FrameStatus::drawable:
        return "drawable";
    case FrameStatus::encodeFailure:
        return "encodeFailure";
    case FrameStatus::submitted:
        return "submitted";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "submitted";
}

// Sums the steps and reports once they reach the interval. The sum restarts at zero and the excess
// is dropped: steps of 0.15 s give a report on every second frame, 0.3 s apart.
void DazirRenderer::reportSoundAndClimate(float elapsed)
{
    soundContextElapsed += elapsed;
    if (soundContextElapsed < soundContextInterval) {
        return;
    }
    soundContextElapsed = 0;
    if (onSoundContext) {
        const bool worldShown = !showsScenicSite() && !inspectsCatalog();
        const auto lightning =
            tessavin::WorldLightning::event(frameLightningTime(), climate.storm, reducedMotion);
        // While a scenic site or the catalog is in view the camera zoom does not apply, so
        // listeners get a neutral 1.
        onSoundContext(worldShown ? camera.zoom : 1.0f, climate.rain, lightning.thunderGain);
    }
    if (onClimateContext) {
        onClimateContext(climate);
    }
}

// Moves the camera only while the world is shown, then tells listeners about zoom and blocking
// when the value differs from the last one reported, not on each frame.
void DazirRenderer::advanceCameraAndReports(float elapsed)
{
    const bool worldShown = !showsScenicSite() && !inspectsCatalog();
    if (worldShown) {
        // The larger zoom counts, so going from 1 to 3 uses 3 at once, while going from 3 to 1
        // follows the current value down. Dragging switches the autonomous motion off.
        const float rate = tessavin::AutonomousOrbit::rate(time, secondsSinceInteraction_,
                                                           std::max(camera.zoom, camera.targetZoom),
                                                           autonomousMotion && !isDragging, reducedMotion);
        camera.drift(rate * elapsed);
        camera.advance(elapsed, false);
    }
    if (camera.targetZoom != lastReportedZoom) {
        lastReportedZoom = camera.targetZoom;
        if (onZoomChanged) {
            onZoomChanged(camera.targetZoom);
        }
    }
    // Leaving the world while blocked counts as unblocked, so listeners get one false and are not
    // left with a stale true.
    const bool blocked = worldShown && camera.isBlocked;
    if (blocked != lastReportedBlocked) {
        lastReportedBlocked = blocked;
        if (onCameraBlockedChanged) {
            onCameraBlockedChanged(blocked);
        }
    }
    // Taken after the camera has moved, because drawFrame passes it to the surface's power budget
    // in the same frame.
    isInteracting = isDragging || camera.isMoving();
}

void DazirRenderer::advancePresentation(float elapsed)
{
    // Exponential easing makes the result independent of frame rate: one step of 1 s and two of
    // 0.5 s both leave about 0.497 of the distance to the target.
    const float k = 1 - std::exp(-0.7f * elapsed);
    // The cosmos gets the longer of the two steps, so a cap on the frame step does not shorten its
    // time.
    cosmos.advance(isResting, breathingStyle, resting, std::max(double{elapsed}, uncappedStep),
                   reducedMotion);
    auroraPresentation.advance(auroraSettings.enabled, auroraSettings.working, breathingStyle,
                               auroraSettings.response, elapsed, k, reducedMotion);
    eyeDim += (static_cast<float>(auroraSettings.eyeDim) - eyeDim) * k;
    focusLightPresentation.advance(auroraSettings.focusLight, true, elapsed, reducedMotion);
    if (focusLightPresentation.sunrise() > 0) {
        // The basis is taken from the camera pose on the first frame with sunrise above zero and
        // then held, so later camera movement does not turn it. Once sunrise is back at zero it is
        // dropped, and the next one takes a new pose.
        if (!sunriseBasis) {
            const DazirCamera::Pose pose = camera.pose();
            sunriseBasis = tessavin::FocusLightBasis({pose.eye.x, pose.eye.y, pose.eye.z},
                                                     {pose.target.x, pose.target.y, pose.target.z},
                                                     {pose.up.x, pose.up.y, pose.up.z});
        }
    } else {
        sunriseBasis.reset();
    }
}

// The order matters: the clocks move before the climate is sampled from weatherTime, the idle time
// is settled before the camera reads it, and the climate is eased before it is reported.
void DazirRenderer::advanceFrameState(float elapsed, DazirRenderSurface&)
{
    advanceVolcano(elapsed);
    // A restore jumps straight to the sampled climate; without it the easing below would take
    // seconds to get there.
    if (restoreClimateOnNextFrame) {
        climate = tessavin::WorldClimate::sample(weatherTime + weatherOffset, weatherPreset, 1);
        restoreClimateOnNextFrame = false;
    }
    advanceClocks(elapsed);
    localResponsePhase.advance(elapsed, worldInput.pulsePeriod, reducedMotion || catalogSettings_.paused);
    // A weather offset that is not finite counts as zero for the target.
    const double offset = std::isfinite(weatherOffset) ? weatherOffset : 0;
    const auto target = tessavin::WorldClimate::sample(weatherTime + offset, weatherPreset, 1);
    // The climate closes about 63% of the gap to its target in 3.5 s, whatever the frame rate.
    climate = climate.interpolated(target, 1 - std::exp(-elapsed / 3.5f));
    setSecondsSinceInteraction(secondsSinceInteraction_ + elapsed);
    // Held input keeps the idle time at zero, so the orbit rate computed later in this frame
    // already sees the interaction.
    if (isDragging || camera.input.isActive()) {
        setSecondsSinceInteraction(0);
    }
    reportSoundAndClimate(elapsed);
    advanceCameraAndReports(elapsed);
    advanceSmoothing(elapsed);
    advancePresentation(elapsed);
    if (echo_) {
        echo_->glowLevel =
            echoGlow.next(echo_->glowLevel, services_.wallClock->now(), elapsed, reducedMotion);
    }
    growth_.advance(elapsed, reducedMotion);
    advanceKeepsakes(elapsed);
}

// Refills the pending signature in place with the inputs that decide the picture. An input that
// changes the picture but is left out here would let a changed frame pass as unchanged on surfaces
// that draw only on change.
void DazirRenderer::formSignature(const DazirUniforms& uniforms, const DazirRenderSurface::Size& size)
{
    DazirStillFrameSignature& s = pendingSignature_;
    s.setUniforms(uniforms);
    s.size = {size.width, size.height};
    s.catalog = catalogSettings_;
    // Cleared first, so a frame without ecosystem state does not keep the values of an earlier
    // one.
    s.presentationTime.reset();
    s.instances.clear();
    s.settlements.clear();
    s.volcano.reset();
    if (ecosystemState_) {
        s.presentationTime = ecosystemState_->presentationTime;
        s.instances.assign(ecosystemState_->instances.begin(), ecosystemState_->instances.end());
        s.settlements.assign(ecosystemState_->settlements.begin(), ecosystemState_->settlements.end());
        if (ecosystemState_->volcano) {
            s.volcano = ecosystemState_->volcano->id;
        }
    }
    s.echo = {static_cast<float>(echoRevision_ + keepsakeRevision_ + keepsakes_.revision()),
              echo_ ? echo_->glowLevel : 0.0f};
    s.growth = static_cast<std::int64_t>(growthRevision_) + growth_.revision();
}

// Returns 0 without a recorder; later users of the id test telemetry_ first, so that 0 is not
// looked up.
std::int64_t DazirRenderer::beginTelemetry(double now, const DazirRenderSurface& surface)
{
    if (!telemetry_) {
        return 0;
    }
    const auto size = surface.drawableSize();
    const auto window = surface.windowState();
    DazirFrameTelemetry::FrameStart start;
    start.startedAt = now;
    // Needs lastFrame to be still that of the previous frame, hence the call before takeFrameStep.
    // From 10.000 to 10.016 gives 16 ms, and a clock step backwards gives 0.
    start.intervalMilliseconds = std::max(0.0, now - lastFrame) * 1000;
    start.expectedFPS = static_cast<std::int64_t>(surface.frameRate());
    start.width = static_cast<std::int64_t>(size.width);
    start.height = static_cast<std::int64_t>(size.height);
    if (window) {
        start.windowKey = window->key;
        start.occlusionVisible = window->visible;
        start.applicationActive = window->applicationActive;
    }
    return telemetry_->begin(start);
}

// Closes the telemetry record and hands the status back, so callers can return it directly.
DazirRenderer::FrameStatus DazirRenderer::endFrame(FrameStatus status, std::int64_t attempt)
{
    if (telemetry_) {
        // drawFrame clears this clock at the start of an attempt, so a frame that ends early does
        // not record an earlier frame's world.
        if (catalogFrame_.telemetryWorldClock) {
            telemetry_->world(attempt, *catalogFrame_.telemetryWorldClock,
                              static_cast<std::int64_t>(catalogFrame_.lastEncounterSnapshot.samples.size()));
        }
        telemetry_->finish(attempt, services_.uptimeClock->uptime(), statusWord(status));
    }
    return status;
}

// Reads catalogScratch_ and catalogFrameTime_ besides its arguments, so it must run while they
// still belong to the frame being captured.
std::optional<MenuPlanetSceneSnapshot> DazirRenderer::captureMenuScene(const DazirUniforms& u,
                                                                       const WorldCatalogSettings& settings,
                                                                       double capturedAt) const
{
    // An isolated object under inspection stands alone, so the legacy objects are left out; all
    // three settings must be on.
    const bool studio = settings.enabled && settings.inspect && settings.isolate;
    const std::vector<MenuPlanetObject> legacy =
        studio ? std::vector<MenuPlanetObject>{}
               : MenuPlanetLegacyObjects::snapshot(u.life.w, u.life.y, u.frame.z);
    MenuPlanetSceneCapture::Frame frame{u.model,   u.sun,           u.daylight,      u.life,       u.frame,
                                        u.weather, u.weatherMotion, u.weatherDetail, u.cloudTuning};
    std::optional<MenuPlanetSceneCapture::Catalog> catalog;
    if (shared_.resources && shared_.resources->catalog) {
        catalog = MenuPlanetSceneCapture::Catalog{catalogScratch_.assets, {}};
    }
    return MenuPlanetSceneCapture::make(frame, settings, catalog, legacy, catalogFrameTime_, capturedAt);
}

// Call it after the slot has been counted and before the commit. The handlers own copies of what
// they report, because later frames overwrite the renderer's state before they run.
void DazirRenderer::addCompletionHandlers(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                          const WorldCatalogSettings& settings,
                                          std::optional<MenuPlanetSceneSnapshot> menuScene,
                                          std::int64_t attempt)
{
    const auto& set = shared_.resources;
    // At most one notice per unit of time, and none for previews. The time is noted even when no
    // ids turn up, so the next try waits as well.
    if (onWorldPresented && time - lastWorldPresentationNotice > 1 && !worldInput.isPreview) {
        lastWorldPresentationNotice = time;
        if (set && set->catalog) {
            // Worked out now, from this frame's scratch data, and carried to the handler.
            auto shown = set->catalog->presentedEcosystemIDs(settings, catalogFrameTime_, u.life.w, u.frame.z,
                                                             u, catalogScratch_);
            if (!shown.empty()) {
                buffer.addCompletedHandler(
                    [callback = onWorldPresented, shown = std::move(shown)](const kit::CommandBuffer& done) {
                        // A failed frame showed nothing, so it is not announced.
                        if (done.status() == kit::CommandBuffer::Status::completed) {
                            callback(shown);
                        }
                    });
            }
        }
    }
    if (menuScene) {
        buffer.addCompletedHandler(
            [callback = onMenuSceneContext, scene = std::move(*menuScene)](const kit::CommandBuffer& done) {
                if (done.status() == kit::CommandBuffer::Status::completed && callback) {
                    callback(scene);
                }
            });
    }
    // Handlers run from the queue's poll on this thread, and the renderer waits for its frames before it
    // goes, so a plain pointer is safe and keeps the handler small enough to need no allocation.
    buffer.addCompletedHandler([this](const kit::CommandBuffer& done) {
        // Gives back the slot taken in drawFrame, for failed frames too; otherwise each failure
        // would lower the limit for good.
        --framesInFlight_;
        // A failed frame may have carried the kept land's drawing: draw it again with the next.
        if (done.status() != kit::CommandBuffer::Status::completed) {
            sunShadowHold_.forget();
        }
    });
    if (telemetry_) {
        buffer.addCompletedHandler([recorder = telemetry_, attempt,
                                    clock = services_.uptimeClock](const kit::CommandBuffer& done) {
            std::vector<DazirFrameTelemetry::Pass> passes;
            passes.reserve(done.passTimes().size());
            // Times and passes are paired by index, so the loop stops at the shorter list.
            for (std::size_t i = 0; i < done.passTimes().size() && i < done.passes().size(); ++i) {
                const kit::CommandBuffer::PassTime& time = done.passTimes()[i];
                passes.push_back({done.passes()[i].label.str(), time.gpuMilliseconds, time.cpuMilliseconds});
            }
            // GPU times are in seconds: 2.000 to 2.004 is recorded as 4 ms. Failed frames are
            // recorded too, marked as unsuccessful.
            recorder->complete(attempt, clock->uptime(), (done.gpuEndTime() - done.gpuStartTime()) * 1000,
                               done.status() == kit::CommandBuffer::Status::completed, std::move(passes));
        });
    }
}

DazirRenderer::FrameStatus DazirRenderer::drawFrame(DazirRenderSurface& surface,
                                                    std::shared_ptr<kit::Texture> suppliedDrawable)
{
    const double now = services_.uptimeClock->uptime();
    lightningTime = now - lightningEpoch;
    // A supplied drawable is drawn even when the surface is paused.
    if (!suppliedDrawable && surface.isPaused()) {
        // Keeps the paused time out of the first step after resuming.
        lastFrame = now;
        return FrameStatus::paused;
    }
    const std::int64_t attempt = beginTelemetry(now, surface);
    catalogFrame_.telemetryWorldClock.reset();
    const float elapsed = takeFrameStep(now);
    advanceFrameState(elapsed, surface);

    // Must follow advanceFrameState, which sets isInteracting.
    const auto budget = surface.renderBudget(isInteracting);
    signaturePending_ = false;
    if (budget && budget->drawsOnlyOnChange) {
        const auto size = surface.drawableSize();
        formSignature(makeUniforms(size.width, size.height), size);
        const bool unchanged = pendingSignature_.matches(lastStillSignature);
        // An unchanged view is checked at most four times a second: a budget of 60 drops to 4, one
        // of 2 stays at 2. The first change restores the full rate.
        const double rate = unchanged ? std::min(budget->framesPerSecond, 4.0) : budget->framesPerSecond;
        if (rate >= 1 && rate != surface.frameRate()) {
            surface.setFrameRate(rate);
        }
        if (unchanged) {
            return endFrame(FrameStatus::unchanged, attempt);
        }
        // The signature is stored only after the commit, so a frame dropped further down is not
        // taken for one already drawn.
        signaturePending_ = true;
    } else {
        // Drawing continuously leaves no still frame to compare with when the surface returns to
        // drawing on change.
        lastStillSignature.reset();
        if (budget && budget->framesPerSecond > 0 && budget->framesPerSecond != surface.frameRate()) {
            surface.setFrameRate(budget->framesPerSecond);
        }
    }

    // Finished frames hand their slots back here, on this thread (a render thread's frames also through a
    // poll it posts to the main queue, so a still view completes them too).
    queue_->poll();
    // Checked before a drawable is acquired, so a full queue does not take one it cannot use.
    if (framesInFlight_ >= maximumFramesInFlight) {
        return endFrame(FrameStatus::inFlight, attempt);
    }
    const double acquireStart = services_.uptimeClock->uptime();
    std::shared_ptr<kit::Texture> drawable =
        suppliedDrawable ? std::move(suppliedDrawable) : surface.currentDrawable();
    if (telemetry_) {
        telemetry_->acquiredDrawable(attempt, (services_.uptimeClock->uptime() - acquireStart) * 1000);
    }
    // A withdrawn renderer gets no buffer, so it ends with the same status as a missing drawable.
    std::shared_ptr<kit::CommandBuffer> buffer =
        drawable && !withdrawn_ ? queue_->makeCommandBuffer() : nullptr;
    if (!drawable || !buffer) {
        return endFrame(FrameStatus::drawable, attempt);
    }

    DazirUniforms uniforms;
    std::optional<MenuPlanetSceneSnapshot> menuScene;
    const WorldCatalogSettings* settings = nullptr;
    try {
        ensureSceneTargets(drawable->width(), drawable->height());
        // Built again from the drawable's real size, which may differ from the surface size used
        // for the signature.
        uniforms = makeUniforms(drawable->width(), drawable->height());
        std::optional<double> menuSceneAt;
        if (onMenuSceneContext) {
            const double spacing =
                MenuPlanetCardActivity::isVisible.load() ? menuCaptureWhileVisible : menuCaptureOtherwise;
            // After a capture at 100.0 the next is due at 100.2 with a card visible, otherwise at
            // 102.0. The time is noted before encoding, so a failed frame uses up its turn.
            if (now >= lastMenuSceneCaptureUptime + spacing) {
                lastMenuSceneCaptureUptime = now;
                menuSceneAt = now;
            }
        }
        settings = &encodeFrame(*buffer, drawable, uniforms, menuSceneAt, &menuScene);
    } catch (const std::exception&) {
        // The buffer is dropped uncommitted (with any drawing of the kept land); the next frame tries again.
        sunShadowHold_.forget();
        return endFrame(FrameStatus::encodeFailure, attempt);
    }
    // Set only once encoding has succeeded, so picking and placement stay with the last frame that
    // was encoded.
    pickInverseViewProjection = uniforms.inverseViewProjection;
    framePlacement = FramePlacement{uniforms.viewProjection, uniforms.model, double(drawable->width()),
                                    double(drawable->height())};
    // Counted before the commit, so the handler's decrement cannot come first.
    ++framesInFlight_;
    addCompletionHandlers(*buffer, uniforms, *settings, std::move(menuScene), attempt);
    buffer->commit();
    // A ring of references to recent buffers; each new one replaces the oldest.
    pendingBuffers_[nextPending_] = buffer;
    nextPending_ = (nextPending_ + 1) % pendingBuffers_.size();
    if (signaturePending_) {
        lastStillSignature = pendingSignature_;
    }
    return endFrame(FrameStatus::submitted, attempt);
}

} // namespace velmora
