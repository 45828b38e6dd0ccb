/*
 * Gathers the window, the power monitor and the view's own state into a power budget, and starts,
 * slows or stops drawing by it. `updateRenderingActivity` is the centre: it computes the budget,
 * derives the active and paused flags, and brings the current frame driver into line. It also
 * decides how long the renderer's scene targets are kept, with a one-shot timer that comes back
 * through the same method when they fall due.
 */
#include "velmora/world/view/DazirMetalView.hpp"

#include "tessavin/world/RenderPowerPolicy.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Spare time a release timer adds, so it fires after the release is due and not a moment before.
constexpr double releaseSlack = 0.5;

} // namespace

// Counted with the monitor it was counted with, even should the process's monitor change meanwhile.
void DazirMetalView::updateRestOverlayRegistry()
{
    const bool shows = isRestOverlay && window_;
    // The early return keeps the view to one count at a time, however often this is called.
    if (shows == restOverlayCounted_.isActive()) {
        return;
    }
    if (shows) {
        restOverlayCounted_ = monitor().countRestOverlay();
    } else {
        restOverlayCounted_.reset();
    }
}

DazirRenderSurface::Size DazirMetalView::drawableSize() const
{
    return {double(drawableSize_.width), double(drawableSize_.height)};
}

std::optional<DazirRenderSurface::Budget> DazirMetalView::renderBudget(bool interacting) const
{
    const tessavin::RenderPowerBudget budget = renderPowerBudget(interacting);
    return Budget{double(budget.framesPerSecond), budget.drawsOnlyOnChange};
}

void DazirMetalView::setFrameRate(double rate)
{
    // The drivers take the new rate when they next refresh (after each drawn frame, at each tick).
    if (std::isfinite(rate) && rate >= 1) {
        preferredFramesPerSecond = static_cast<int>(std::lround(std::min(rate, 1000.0)));
    }
}

tessavin::RenderPowerBudget DazirMetalView::renderPowerBudget(bool interacting) const
{
    const RenderPowerMonitor& power = monitor();
    tessavin::RenderPowerInputs inputs;
    inputs.visible = applicationActive && window_ && window_->isVisible();
    inputs.keyWindow = window_ && window_->isKey();
    inputs.interacting = interacting;
    inputs.phase = renderPhase;
    inputs.restOverlay = isRestOverlay;
    inputs.onBattery = power.onBattery;
    inputs.lowPowerMode = power.lowPowerMode;
    inputs.thermal = power.thermal;
    inputs.reducedMotion = reducedMotion;
    // A locked screen and sleeping displays count alike as being away.
    inputs.away = power.screenLocked || power.displaysAsleep;
    inputs.idleHintEnabled = power.idleHintEnabled();
    inputs.idleSeconds = power.idleSeconds();
    return tessavin::RenderPowerPolicy::budget(inputs);
}

void DazirMetalView::updateRenderingActivity()
{
    const bool wasRunning = isRenderingActive_ && !isPaused_;
    const bool wasActive = isRenderingActive_;
    const bool wasPaused = isPaused_;
    const auto r = renderer();
    powerBudget_ = renderPowerBudget(r && r->isInteracting);
    const bool hidden = powerBudget_.tier == tessavin::RenderPowerBudget::Tier::hidden;
    isRenderingActive_ = !hidden;
    // Hidden always means paused, but a view can be paused and still active when its budget is 0
    // frames a second.
    isPaused_ = hidden || powerBudget_.framesPerSecond == 0;
    if (!isPaused_ && powerBudget_.framesPerSecond != preferredFramesPerSecond &&
        !powerBudget_.drawsOnlyOnChange) {
        preferredFramesPerSecond = powerBudget_.framesPerSecond;
    }
    // Must follow the new `powerBudget_`, which the retention decision reads.
    updateTargetRetention();
    if (isRenderingActive_ != wasActive || isPaused_ != wasPaused) {
        reportRenderingActivity("visibility");
    }
    if (frameDriver_ == FrameDriver::displayLink) {
        if (isFrameDriverInstalled_ && displayLinkPaused_ != isPaused_) {
            displayLinkPaused_ = isPaused_;
            refreshDisplayLinkRate();
            // `updateRequested_` prevents a second request while one is outstanding, so resuming
            // starts a single chain of updates.
            if (!displayLinkPaused_ && window_ && !updateRequested_) {
                updateRequested_ = true;
                window_->requestUpdate();
            }
        }
    } else if (isPaused_) {
        stopFrameTimer();
        // Zero matches no real rate, as the refresh uses at least 1, so resuming makes a new
        // timer.
        displayLinkFPS_ = 0;
        if (wasRunning) {
            // Only the change from running to paused raises the generation, which discards a
            // request still on its way.
            ++frameDriverGeneration_;
        }
    } else {
        refreshDisplayLinkRate();
    }
    if (!isRenderingActive_) {
        clearInput();
    }
}

void DazirMetalView::updateTargetRetention()
{
    // The old timer goes first, so at most one release is waiting and it follows the latest
    // budget.
    cancel(releaseTimer_);
    const auto r = renderer();
    if (!r) {
        return;
    }
    const double now = services_.timers ? services_.timers->uptime() : 0;
    // Leaves this view's own count out: if it is counted, a total of 1 means no other overlay and
    // 2 means there is one.
    const bool otherOverlayActive = monitor().restOverlayCount() > (restOverlayCounted_.isActive() ? 1u : 0u);
    if (targetRetention_.update(powerBudget_, otherOverlayActive, now)) {
        if (r->sceneTargets().exists()) {
            r->releaseSceneTargets();
        }
        return;
    }
    if (const std::optional<double> seconds = targetRetention_.secondsUntilRelease(powerBudget_, now)) {
        releaseTimer_ = scheduleWeak(*seconds + releaseSlack, false,
                                     [](DazirMetalView& view) { view.updateRenderingActivity(); });
    }
}

} // namespace velmora
