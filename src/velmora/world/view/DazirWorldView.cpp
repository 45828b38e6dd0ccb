/*
 * Turns one description of the ocean into settings on a live view and its renderer. makeView
 * builds the view and either installs a renderer at once or waits for the shared set to load;
 * update stores a newer description in the coordinator and applies it again. The coordinator
 * carries state from one description to the next, so apply can compare tokens, feed and renderer
 * with those seen before and act once per change. retire cuts the view off from updates and load
 * completions, and dismantle goes on to release the renderer.
 */
#include "velmora/world/view/DazirWorldView.hpp"

#include "kit/foundation/Clock.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/world/view/DazirCameraOperations.hpp"
#include "velmora/world/core/DazirRendererError.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The clock the renderer's lightning epoch was read from.
double rendererUptime()
{
    return kit::SystemUptimeClock::shared().uptime();
}

float unitFloat(double value)
{
    // Clamping comes before the narrowing, so 1.7 arrives as 1 and -0.2 as 0.
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

std::string failureText(const std::string& description)
{
    return L10n::text("海洋画面暂时不可用\n") + description;
}

} // namespace

float DazirWorldView::breathingStyleCode(RestBreathingStyle style)
{
    switch (style) {
    case RestBreathingStyle::aurora:
        return 1;
    case RestBreathingStyle::softTide:
        return 2;
    case RestBreathingStyle::off:
        return 0;
    }
    // Reached only by a value outside the enumerators; it counts as off.
    return 0;
}

std::shared_ptr<DazirMetalView>
DazirWorldView::makeView(DazirMetalView::Services services, DazirRendererSource& source,
                         const std::shared_ptr<Coordinator>& coordinator) const
{
    // Read before the services are moved into the view, since the pointer may not be there
    // afterwards.
    const bool hasDevice = services.device != nullptr;
    auto view = std::make_shared<DazirMetalView>(std::move(services));
    view->preferredFramesPerSecond = 24;
    // Set before load is called, so a completion that runs inside that call already finds a
    // description to apply.
    coordinator->latest = *this;
    if (!hasDevice) {
        view->showFailure(
            failureText(DazirRendererError(DazirRendererError::Kind::noGpuDevice).description()));
    } else if (std::optional<DazirRendererSource::Maker> maker = source.cached()) {
        install(*maker, *view, *coordinator);
    } else {
        view->armFadeIn(); // the sea rises once the shared set has arrived and drawn its first frame
        std::weak_ptr<DazirMetalView> weakView = view;
        // The completion shares ownership of the coordinator but holds the view weakly, so a slow
        // load does not keep a closed view alive.
        source.load(
            [weakView, coordinator](DazirRendererSource::Maker maker, std::optional<std::string> error) {
                auto view = weakView.lock();
                // The view can outlive its retirement, so its being alive is not enough; the flag
                // is tested as well.
                if (!view || coordinator->dismantled) {
                    return;
                }
                if (!maker) {
                    view->showFailure(failureText(error.value_or("")));
                    return;
                }
                install(maker, *view, *coordinator);
                if (coordinator->latest) {
                    // Applied from a copy, because apply runs as a method of this description and
                    // must not lose it if the coordinator's latest is replaced or reset meanwhile.
                    const DazirWorldView latest = *coordinator->latest;
                    latest.apply(*view, *coordinator);
                }
            });
    }
    coordinator->latest = *this;
    // Without a renderer yet this sets the view's own fields; the load completion applies the
    // description again with one.
    apply(*view, *coordinator);
    return view;
}

void DazirWorldView::update(DazirMetalView& view, Coordinator& coordinator) const
{
    if (coordinator.dismantled) {
        return;
    }
    coordinator.latest = *this;
    apply(view, coordinator);
}

void DazirWorldView::retire(DazirMetalView& view, Coordinator& coordinator)
{
    // Set first, so that an update or load completion arriving from here on returns early.
    coordinator.dismantled = true;
    view.invalidateDisplayLink();
    view.removeObserversAndTimers();
    view.clearInput();
}

void DazirWorldView::dismantle(DazirMetalView& view, Coordinator& coordinator)
{
    retire(view, coordinator);
    coordinator.latest.reset();
    // The view lets go of the renderer while the coordinator still holds it, so the renderer does
    // not end before the view has parted from it.
    view.setRenderer({});
    coordinator.renderer.reset();
}

void DazirWorldView::install(const DazirRendererSource::Maker& maker, DazirMetalView& view,
                             Coordinator& coordinator)
{
    std::shared_ptr<DazirRenderer> renderer;
    try {
        // A maker reports failure by throwing. Nothing has been assigned at that point, so a
        // failed first install leaves the coordinator without a renderer and apply skips the
        // renderer's settings.
        renderer = maker(view);
    } catch (const DazirRendererError& error) {
        view.showFailure(failureText(error.description()));
        return;
    } catch (const std::exception& error) {
        view.showFailure(failureText(error.what()));
        return;
    }
    coordinator.renderer = renderer;
    view.setRenderer(renderer);
    // Each callback holds the view weakly and does nothing once it is gone.
    const std::weak_ptr<DazirMetalView*> weak = view.weakHandle();
    // Wraps an action into a callback of whatever signature the renderer's slot needs. The handle
    // points to a pointer to the view, hence the double dereference.
    auto on = [weak](auto action) {
        return [weak, action](auto&&... arguments) {
            if (auto self = weak.lock()) {
                action(**self, arguments...);
            }
        };
    };
    // Looks up v.onZoomChanged at the time of the call, because apply replaces that callback on
    // later updates.
    renderer->onZoomChanged = on([](DazirMetalView& v, float zoom) {
        if (v.onZoomChanged) {
            v.onZoomChanged(zoom);
        }
    });
    renderer->onCameraBlockedChanged =
        on([](DazirMetalView& v, bool blocked) { v.showCameraBoundary(blocked); });
    renderer->onInteractionStarted = on([](DazirMetalView& v) { v.updateRenderingActivity(); });
    renderer->onEchoAnchorMoved = on(
        [](DazirMetalView& v, std::optional<DazirRenderer::ScreenPoint> point) { v.echoAnchorMoved(point); });
    renderer->onKeepsakePicked =
        on([](DazirMetalView& v, const tessavin::KeepsakeSceneItem& item) { v.keepsakePicked(item); });
    renderer->onEchoPicked = on([](DazirMetalView& v, const DazirEchoPick& pick) {
        // A bottle is passed on as no trace at all; traceHit() is dereferenced only for the other
        // kind of pick.
        v.echoPicked(pick.isBottle() ? std::nullopt
                                     : std::optional<tessavin::WorldEchoTrace>(*pick.traceHit()));
    });
}

void DazirWorldView::apply(DazirMetalView& view, Coordinator& coordinator) const
{
    view.overviewShortcutEnabled = overviewShortcutEnabled;
    // Null while the shared set loads or after a failed install; the view's part below is still
    // applied.
    DazirRenderer* r = coordinator.renderer.get();
    if (r) {
        r->targetProgress = unitFloat(progress);
        r->targetRichness = unitFloat(richness);
        // With the signal off the target rests at 0.5 whatever the description says: signal 0.9
        // still gives 0.5.
        r->targetSignal = signalEnabled ? unitFloat(signal) : 0.5f;
        r->signalEnabled = signalEnabled;
        r->isResting = isResting;
        r->breathingStyle = breathingStyleCode(breathingStyle);
        r->auroraSettings = aurora;
        r->breathingEpoch = breathingEpoch.seconds;
        r->inhaleSeconds = inhaleSeconds;
        r->exhaleSeconds = exhaleSeconds;
        r->reducedMotion = reducedMotion;
        r->setCatalogSettings(catalog);
        // attach replays the whole latest state, so it runs when the renderer or the feed differs
        // from the remembered pair and not on every update.
        if (coordinator.feedRenderer.lock() != coordinator.renderer ||
            coordinator.feed.lock() != ecosystemFeed) {
            coordinator.feedRenderer = coordinator.renderer;
            coordinator.feed = ecosystemFeed;
            if (auto feed = std::dynamic_pointer_cast<DazirWorldStateFeed>(ecosystemFeed)) {
                feed->attach(coordinator.renderer);
            }
        }
        r->worldInput = worldInput;
        r->onWorldPresented = onWorldPresented;
        r->weatherPreset = weatherPreset;
        r->weatherPace = weatherPace;
        r->weatherOffset = weatherOffset;
        r->cloudAmount = static_cast<float>(cloudAmount);
        r->cloudSize = static_cast<float>(cloudSize);
        r->cloudAltitude = static_cast<float>(cloudAltitude);
        r->cloudEvolution = static_cast<float>(cloudEvolution);
        r->backgroundGlow = static_cast<float>(backgroundGlow);
        const std::int64_t previousLightning = r->lightningPreviewToken;
        r->lightningPreviewToken = lightningPreviewToken;
        if (previousLightning != lightningPreviewToken) {
            // The start is counted from the renderer's own epoch: an epoch of 100 s and an uptime
            // of 130 s give 30.
            r->manualLightningStart = rendererUptime() - r->lightningEpoch;
        }
        r->autonomousMotion = autonomousMotion;
        r->onSoundContext = onSoundContext;
        r->onClimateContext = onClimateContext;
        r->onMenuSceneContext = onMenuSceneContext;
    }
    // The first apply finds no remembered token and just records the current one, so a view made
    // with token 5 starts no preview until the token moves on.
    if (coordinator.volcanoPreviewToken && *coordinator.volcanoPreviewToken != volcanoPreviewToken && r) {
        r->volcanoPreviewElapsed = 0.001f;
    }
    coordinator.volcanoPreviewToken = volcanoPreviewToken;

    view.onNoteOn = onNoteOn;
    view.onNoteOff = onNoteOff;
    view.onNotesStopped = onNotesStopped;
    view.onEchoBottle = onEchoBottle;
    // Input is cleared on a change of the switch alone, so an ordinary update does not interrupt
    // playing.
    if (view.instrumentEnabled != instrumentEnabled) {
        view.instrumentEnabled = instrumentEnabled;
        view.clearInput();
    }
    if (view.instrumentAudible != instrumentAudible) {
        view.instrumentAudible = instrumentAudible;
        view.clearInput();
    }

    if (zoom.get) {
        const double value = zoom.get();
        // The binding hands back the zoom this view reported itself. Reported 0.4 and bound 0.4 is
        // such an echo and must not move the camera again; bound 0.7 comes from outside, so the
        // report is forgotten and the camera is set.
        if (view.reportedZoom() && std::abs(*view.reportedZoom() - value) <= 1e-6) {
            if (r) {
                r->lastExternalZoom = unitFloat(value);
            }
        } else {
            view.clearReportedZoom();
            if (r) {
                DazirCameraOperations::setExternalZoom(*r, static_cast<float>(value));
            }
        }
        DazirMetalView* target = &view;
        const DazirMetalView::ZoomBinding binding = zoom;
        view.onZoomChanged = [target, binding](float z) { target->reportZoom(z, binding); };
    }

    // Tokens wait for the renderer: one that changed while the shared set loaded acts on its arrival.
    if (r && cameraResetToken != coordinator.resetToken) {
        // Recorded before acting, so each change resets once. Tokens are compared for difference,
        // not size; a smaller one counts too.
        coordinator.resetToken = cameraResetToken;
        view.dismissEchoCaption();
        DazirCameraOperations::resetCamera(*r);
    }
    // Comes after the reset, so when both tokens change in one update the retreat starts from the
    // reset camera.
    if (r && cameraOverviewToken != coordinator.overviewToken) {
        coordinator.overviewToken = cameraOverviewToken;
        DazirCameraOperations::retreatToOverview(*r);
    }

    view.renderPhase = renderPhase;
    if (view.isRestOverlay != isRestOverlay) {
        view.isRestOverlay = isRestOverlay;
        view.updateDrawableSize();
        view.updateRestOverlayRegistry();
    }
    view.reducedMotion = reducedMotion;
    view.applicationActive = isActive;
    // Last, so that the activity is worked out from the phase, overlay, motion and active values
    // set just above.
    view.updateRenderingActivity();
}

} // namespace velmora
