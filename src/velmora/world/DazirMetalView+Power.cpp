/*
 * Decides how often a view draws, and whether it draws at all, from window, input and system power
 * state. updateRenderingActivity turns those inputs into a budget, stores it, derives the active
 * and paused flags, then starts, stops or re-rates the frame driver. Target retention runs in the
 * same pass and reads the stored budget, so the budget must be computed first. Rest overlays share
 * a process-wide registry, because a view's retention also depends on whether another overlay is
 * showing.
 */
#include "velmora/world/DazirMetalView.hpp"

#include "tessavin/world/RenderPowerPolicy.hpp"
#include "velmora/world/RenderPowerMonitor.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {
namespace {

// The rest overlays that sit in a window; main thread only, like every view.
std::set<const DazirMetalView*>& activeRestOverlays()
{
    // Holds plain pointers without owning the views; an entry leaves only through
    // updateRestOverlayRegistry, so that must run before a registered view dies.
    static std::set<const DazirMetalView*> views;
    return views;
}

// Spare time a release timer adds, so it fires after the release is due and not a moment before.
constexpr double releaseSlack = 0.5;

} // namespace

kit::Signal<>& DazirMetalView::restOverlaysDidChange()
{
    static kit::Signal<> signal;
    return signal;
}

std::size_t DazirMetalView::activeRestOverlayCount()
{
    return activeRestOverlays().size();
}

void DazirMetalView::updateRestOverlayRegistry(DazirMetalView& view)
{
    auto& views = activeRestOverlays();
    // True only when membership really changes, so repeated calls send no signal. The set is
    // altered before the signal, so listeners read the new count.
    const bool changed =
        view.isRestOverlay && view.window_ ? views.insert(&view).second : views.erase(&view) > 0;
    if (changed) {
        restOverlaysDidChange()();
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
        // Capped before rounding so the cast stays in range: 59.6 becomes 60, 5000 becomes 1000.
        // Rates below 1, NaN and infinities leave the old rate.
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
    // A visible view with a budget of 0 frames is active yet paused; a hidden one is neither
    // active nor running.
    isPaused_ = hidden || powerBudget_.framesPerSecond == 0;
    // A budget that draws only on change leaves the preferred rate alone.
    if (!isPaused_ && powerBudget_.framesPerSecond != preferredFramesPerSecond &&
        !powerBudget_.drawsOnlyOnChange) {
        preferredFramesPerSecond = powerBudget_.framesPerSecond;
    }
    updateTargetRetention();
    if (isRenderingActive_ != wasActive || isPaused_ != wasPaused) {
        reportRenderingActivity("visibility");
    }
    if (frameDriver_ == FrameDriver::displayLink) {
        if (isFrameDriverInstalled_ && displayLinkPaused_ != isPaused_) {
            displayLinkPaused_ = isPaused_;
            refreshDisplayLinkRate();
            // Resuming needs one update request to restart the display link; the flag prevents a
            // second while one is pending.
            if (!displayLinkPaused_ && window_ && !updateRequested_) {
                updateRequested_ = true;
                window_->requestUpdate();
            }
        }
    } else if (isPaused_) {
        stopFrameTimer();
        displayLinkFPS_ = 0;
        // Counts only the step from running to paused, not further passes while paused.
        if (wasRunning) {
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
    // Cancelled before the early returns, so a pass leaves at most one release timer, set from the
    // latest budget.
    cancel(releaseTimer_);
    const auto r = renderer();
    if (!r) {
        return;
    }
    const double now = services_.timers ? services_.timers->uptime() : 0;
    const auto& overlays = activeRestOverlays();
    // This view may be in the registry itself, so it is left out of the search.
    const bool otherOverlayActive = std::any_of(overlays.begin(), overlays.end(),
                                                [this](const DazirMetalView* view) { return view != this; });
    if (targetRetention_.update(powerBudget_, otherOverlayActive, now)) {
        if (r->sceneTargets().exists()) {
            r->releaseSceneTargets();
        }
        return;
    }
    if (const std::optional<double> seconds = targetRetention_.secondsUntilRelease(powerBudget_, now)) {
        // The timer re-enters the whole update, so release is judged on a fresh budget: due in 10
        // seconds, it fires after 10.5.
        releaseTimer_ = scheduleWeak(*seconds + releaseSlack, false,
                                     [](DazirMetalView& view) { view.updateRenderingActivity(); });
    }
}

} // namespace velmora
