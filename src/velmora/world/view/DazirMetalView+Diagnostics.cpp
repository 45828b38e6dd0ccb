/*
 * Writes the view's rendering state as single log lines and holds small helpers the other parts of
 * the class share: the clock, the overlay notice and the one-time fade-in. The driver code updates
 * the counters and calls in here after an acquisition or on invalidation, while a timer adds a
 * heartbeat. Lines go to the diagnostic service if there is one, otherwise to standard error.
 */
#include "velmora/world/view/DazirMetalView.hpp"

#include <iostream>
#include <sstream>

namespace velmora {
namespace {

constexpr double fadeSeconds = 0.6;
constexpr double reducedFadeSeconds = 0.01;
constexpr double fadeDelaySeconds = 0.05;

const char* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

double DazirMetalView::now() const
{
    return services_.timers ? services_.timers->uptime() : 0;
}

void DazirMetalView::overlayChanged()
{
    if (onOverlayChanged) {
        onOverlayChanged();
    }
}

void DazirMetalView::finishFadeIn()
{
    // The flag is cleared before the callback runs, so the fade is announced once however many
    // frames follow. Reduced motion shortens the fade from 0.6 to 0.01 seconds but keeps the 0.05
    // second delay.
    if (!fadesInOnFirstFrame_) {
        return;
    }
    fadesInOnFirstFrame_ = false;
    if (onFadeIn) {
        onFadeIn(fadeDelaySeconds, reducedMotion ? reducedFadeSeconds : fadeSeconds);
    }
}

void DazirMetalView::diagnostic(const std::string& line) const
{
    if (services_.diagnosticLine) {
        services_.diagnosticLine(line);
    } else {
        std::cerr << line << '\n';
    }
}

void DazirMetalView::startDiagnosticHeartbeat()
{
    // Cancelling first means a second start replaces the heartbeat and does not add another.
    cancel(diagnosticTimer_);
    diagnosticTimer_ =
        scheduleWeak(1, true, [](DazirMetalView& view) { view.reportRenderingActivity("heartbeat"); });
}

void DazirMetalView::reportRenderingActivity(std::string_view reason)
{
    if (!renderingDiagnosticsEnabled_) {
        return;
    }
    const double clock = now();
    std::ostringstream line;
    line << "Metal activity " << reason << " driver=" << toString(frameDriver_) << " clock=" << clock
         << " active=" << yesNo(isRenderingActive_) << " linkPaused=";
    // The paused flag has meaning only for an installed display link, so the timer driver prints
    // nil here.
    if (frameDriver_ == FrameDriver::displayLink && isFrameDriverInstalled_) {
        line << yesNo(displayLinkPaused_);
    } else {
        line << "nil";
    }
    // `updateAge` counts from the last call into the renderer, which includes calls that left the
    // picture unchanged, so a small age does not prove that a new picture was submitted.
    line << " viewPaused=" << yesNo(isPaused_) << " updateAge=" << clock - lastFrameAt_
         << " entries=" << displayLinkEntryCount_ << " rejectedEntries=" << rejectedDisplayLinkEntryCount_
         << " timerPending=" << yesNo(timerAcquirePending_) << " pendingAge=";
    if (timerAcquireRequestedAt_) {
        line << clock - *timerAcquireRequestedAt_;
    } else {
        line << "nil";
    }
    line << " timerAcquires=" << timerAcquireCount_ << " nilDrawables=" << timerNilDrawableCount_
         << " staleDrawables=" << timerStaleDrawableCount_ << " generation=" << frameDriverGeneration_
         << " fps=" << preferredFramesPerSecond
         << " visible=" << (window_ ? yesNo(window_->isVisible()) : "nil")
         << " key=" << (window_ ? yesNo(window_->isKey()) : "nil")
         << " appActive=" << yesNo(applicationActive) << " framesDrawn=" << framesDrawn_
         << " framesDropped=" << framesDropped_ << " framesUnchanged=" << framesUnchanged_
         << " framesHeld=" << framesHeld_ << " drawnScale=" << drawnScale_
         << " drawable=" << drawableSize_.width << "x" << drawableSize_.height;
    // Where the camera stands, so a developer can tell a turn from a redraw.
    if (const auto r = renderer()) {
        line << " yaw=" << r->camera.yaw << " pitch=" << r->camera.pitch
             << " targetZoom=" << r->camera.targetZoom;
    }
    diagnostic(line.str());
}

void DazirMetalView::recordTimerAcquisition(std::uint64_t generation, bool drawn, bool stale,
                                            double requestedAt)
{
    // The counters advance even with diagnostics off; only the line is held back. A stale request
    // never asked for a drawable, so it is not counted as a nil one too.
    ++timerAcquireCount_;
    if (stale) {
        ++timerStaleDrawableCount_;
    } else if (!drawn) {
        ++timerNilDrawableCount_;
    }
    if (!renderingDiagnosticsEnabled_) {
        return;
    }
    // The output textures are taken on the main thread, so the wait between the request and its step is
    // the whole delay; taking a texture itself does not block.
    const double clock = now();
    std::ostringstream line;
    line << "Metal acquire driver=timer entry=" << timerAcquireCount_ << " clock=" << clock
         << " requestGeneration=" << generation << " generation=" << frameDriverGeneration_
         << " queueMs=" << (clock - requestedAt) * 1000 << " acquireMs=0 deliveryMs=0"
         << " nil=" << yesNo(!stale && !drawn) << " stale=" << yesNo(stale);
    diagnostic(line.str());
}

} // namespace velmora
