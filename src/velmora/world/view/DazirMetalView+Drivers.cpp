/*
 * Decides when a frame is drawn and at what pixel size, under one of two drivers: a display link
 * that asks the window for update after update, or a repeating timer that posts a request and
 * finishes it in a later step. Both check for a free renderer slot, take a drawable from the
 * source and go through `drawInto`. The measured frame time then adapts `drawnScale_`, which
 * changes the size of the next drawable. `frameDriverGeneration_` ties this together: it rises
 * whenever a pending timer request must no longer draw.
 */
#include "velmora/world/view/DazirMetalView.hpp"

#include "velmora/world/view/DazirDrawablePool.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr double fullWidthLimit = 1920;
constexpr double restWidthLimit = 1600;

static_assert(DazirMetalView::quickFramesToRaise > DazirDrawablePool::capacity,
              "a burst of pictures shown behind a held main thread must not raise the drawn scale");

std::uint32_t atLeastOnePixel(double value)
{
    // Anything below 1, infinite or not a number becomes 1, so no texture is asked for with a zero
    // side. Other values round to nearest, 1.5 giving 2.
    return std::isfinite(value) && value >= 1 ? static_cast<std::uint32_t>(std::lround(value)) : 1;
}

} // namespace

DazirMetalView::PixelSize DazirMetalView::drawableSize(double width, double height, double backing,
                                                       bool restOverlay)
{
    const double limit = restOverlay ? restWidthLimit : fullWidthLimit;
    const double backingScale = std::isfinite(backing) && backing > 0 ? backing : 1;
    // Caps the pixel width and scales the height alike. A 1600 by 900 view at backing 2 gets
    // min(2, 1920 / 1600) = 1.2, so 1920 by 1080; as a rest overlay it gets 1600 / 1600 = 1, so
    // 1600 by 900. A width of 1 or less avoids the division.
    const double scale = width > 1 ? std::min(backingScale, limit / width) : std::min(backingScale, limit);
    return {atLeastOnePixel(width * scale), atLeastOnePixel(height * scale)};
}

double DazirMetalView::nextDrawnScale(double scale, double frameSeconds, double frameInterval, double floor)
{
    if (!std::isfinite(frameSeconds) || !std::isfinite(frameInterval) || frameInterval <= 0) {
        return scale;
    }
    // At 60 frames a second the interval is about 16.7 ms: a slower frame lowers the scale, one
    // under about 8.3 ms raises it, and anything between keeps it. The gap stops the scale from
    // swinging to and fro around a single threshold.
    if (frameSeconds > frameInterval) {
        return std::max(floor, scale * drawnScaleStep);
    }
    if (frameSeconds < 0.5 * frameInterval) {
        return std::min(1.0, scale / drawnScaleStep);
    }
    return scale;
}

double DazirMetalView::drawnScaleFloor() const
{
    if (services_.drawnScaleFloor) {
        return *services_.drawnScaleFloor;
    }
    return services_.device && services_.device->isSoftwareRasterizer() ? softwareMinimumDrawnScale
                                                                        : minimumDrawnScale;
}

DazirMetalView::PixelSize DazirMetalView::scaled(PixelSize size, double scale)
{
    return {atLeastOnePixel(size.width * scale), atLeastOnePixel(size.height * scale)};
}

DazirMetalView::FrameRateRange DazirMetalView::displayLinkRange(int rate)
{
    // A rate of 60 gives 24, 60, 60, while a rate of 20 gives 20 throughout, so the minimum never
    // exceeds the preferred rate.
    return {std::min(rate, 24), rate, rate};
}

void DazirMetalView::updateDrawableSize()
{
    const double backing = window_ ? window_->backingScale() : 1;
    const PixelSize size = scaled(drawableSize(width_, height_, backing, isRestOverlay), drawnScale_);
    if (size != drawableSize_) {
        // A timer request made for the old size becomes stale and is discarded when its step runs.
        ++frameDriverGeneration_;
        drawableSize_ = size;
    }
}

void DazirMetalView::stopFrameTimer()
{
    cancel(frameTimer_);
}

void DazirMetalView::refreshDisplayLinkRate()
{
    const int rate = std::max(1, preferredFramesPerSecond);
    // The display link only needs the new range, as `displayLinkUpdate` paces itself by it. The
    // timer has a fixed interval and must be replaced.
    if (frameDriver_ == FrameDriver::displayLink) {
        if (rate != displayLinkFPS_) {
            displayLinkFPS_ = rate;
            displayLinkRange_ = displayLinkRange(rate);
        }
        return;
    }
    if (!isFrameDriverInstalled_ || !isRenderingActive_ || isPaused_ || !window_ || !services_.device) {
        return;
    }
    // This runs at each tick and after each drawn frame, so a timer already at the right rate is
    // left alone; restarting it would begin its interval afresh every time.
    if (rate == displayLinkFPS_ && frameTimer_) {
        return;
    }
    stopFrameTimer();
    displayLinkFPS_ = rate;
    frameTimer_ = scheduleWeak(1.0 / rate, true, [](DazirMetalView& view) { view.acquireTimerDrawable(); });
}

void DazirMetalView::acquireTimerDrawable()
{
    const auto r = renderer();
    if (frameDriver_ != FrameDriver::timer || !isFrameDriverInstalled_ || !isRenderingActive_ || isPaused_ ||
        !window_ || !r) {
        return;
    }
    refreshDisplayLinkRate();
    if (timerAcquirePending_) {
        return; // one request in flight per view
    }
    if (!rendererHasFrameSlot(*r)) {
        return;
    }
    // Set before the step is handed over, because without a post service the step runs at once and
    // clears both fields itself.
    timerAcquirePending_ = true;
    timerAcquireRequestedAt_ = now();
    Weak weak = self_;
    auto step = [weak, generation = frameDriverGeneration_, window = window_,
                 captured = std::weak_ptr<DazirRenderer>(r)] {
        if (auto self = weak.lock()) {
            (*self)->finishAcquisition(generation, window, captured);
        }
    };
    if (services_.post) {
        services_.post(std::move(step));
    } else {
        step();
    }
}

void DazirMetalView::finishAcquisition(std::uint64_t generation, Window* window,
                                       std::weak_ptr<DazirRenderer> captured)
{
    const auto r = renderer();
    const auto capturedRenderer = captured.lock();
    // The view may have changed between request and step, so every condition is checked again,
    // along with the generation, the window and the renderer the request was made for. A stale
    // request takes no drawable.
    const bool stale = generation != frameDriverGeneration_ || frameDriver_ != FrameDriver::timer ||
                       !isFrameDriverInstalled_ || !isRenderingActive_ || isPaused_ || !window_ ||
                       window_ != window || !r || r != capturedRenderer;
    bool drawn = false;
    if (!stale) {
        std::optional<Drawable> drawable =
            services_.drawables ? services_.drawables->next(drawableSize_) : std::nullopt;
        if (drawable) {
            drawInto(*drawable);
            drawn = true;
        } else {
            ++framesDropped_;
        }
    }
    // Comes before the request time is cleared below, since the report needs it.
    recordTimerAcquisition(generation, drawn, stale, timerAcquireRequestedAt_.value_or(now()));
    if (drawn) {
        finishFadeIn();
        refreshDisplayLinkRate();
    }
    timerAcquirePending_ = false;
    timerAcquireRequestedAt_.reset();
}

bool DazirMetalView::rendererHasFrameSlot(const DazirRenderer& renderer)
{
    // Frames that have finished hand their slots back first (the renderer's own routine does the same).
    if (renderer.queue()) {
        renderer.queue()->poll();
    }
    if (renderer.framesInFlight() < DazirRenderer::maximumFramesInFlight) {
        return true;
    }
    // A held frame is counted apart from a dropped one: no drawable has been taken yet, and a
    // later tick tries again.
    ++framesHeld_;
    return false;
}

void DazirMetalView::drawInto(const Drawable& drawable)
{
    if (auto r = renderer(); r && services_.drawFrame) {
        const double start = now();
        using Status = DazirRenderer::FrameStatus;
        switch (services_.drawFrame(*r, drawable)) {
        case Status::submitted:
            ++framesDrawn_;
            break;
        case Status::paused:
        case Status::unchanged:
            ++framesUnchanged_;
            break;
        case Status::inFlight:
        case Status::drawable:
        case Status::encodeFailure:
            ++framesDropped_;
            break;
        }
        lastFrameAt_ = now();
        // With `reportsFrameTimes` set, the scale follows the seconds passed to `frameFinished`,
        // and the duration of this call is left out so one frame is not judged twice.
        if (!services_.reportsFrameTimes) {
            adaptDrawnScale(lastFrameAt_ - start);
        }
    }
}

void DazirMetalView::frameFinished(double frameSeconds)
{
    adaptDrawnScale(frameSeconds);
}

void DazirMetalView::adaptDrawnScale(double frameSeconds)
{
    const double next = nextDrawnScale(drawnScale_, frameSeconds, 1.0 / std::max(1, preferredFramesPerSecond),
                                       drawnScaleFloor());
    // Lowering takes effect at once, but raising needs `quickFramesToRaise` quick frames in a row.
    // Any other frame falls through and resets the count, as does a raise, so each step up needs a
    // full new run.
    if (next > drawnScale_ && ++quickFramesInRow_ < quickFramesToRaise) {
        return;
    }
    quickFramesInRow_ = 0;
    if (next != drawnScale_) {
        drawnScale_ = next;
        updateDrawableSize(); // the next drawable comes at the new size
    }
}

void DazirMetalView::displayLinkUpdate()
{
    // Cleared first because the request has now been answered. An update rejected below asks for
    // no other, so the chain ends there until `updateRenderingActivity` starts it again.
    updateRequested_ = false;
    if (frameDriver_ != FrameDriver::displayLink) {
        return;
    }
    ++displayLinkEntryCount_;
    if (!isFrameDriverInstalled_ || !isRenderingActive_ || displayLinkPaused_) {
        ++rejectedDisplayLinkEntryCount_;
        return;
    }
    // The platform paces updates at the display's refresh; a lower budget rate skips the early ones.
    const double now = services_.timers ? services_.timers->uptime() : 0;
    const double interval = 1.0 / std::max(1, displayLinkRange_.preferred);
    // The tenth of slack absorbs jitter in the ticks. At a rate of 30 a frame is due after 30 ms:
    // on a 60 Hz display the tick at 16.7 ms is skipped and the one at 33.3 ms draws. A negative
    // `lastPacedFrame_` means no frame has been paced yet.
    const bool due = lastPacedFrame_ < 0 || now - lastPacedFrame_ >= interval * 0.9;
    const auto r = renderer();
    if (due && r && rendererHasFrameSlot(*r)) {
        lastPacedFrame_ = now;
        if (std::optional<Drawable> drawable =
                services_.drawables ? services_.drawables->next(drawableSize_) : std::nullopt) {
            drawInto(*drawable);
        } else {
            ++framesDropped_;
        }
        finishFadeIn();
    }
    refreshDisplayLinkRate();
    if (window_ && !displayLinkPaused_) {
        updateRequested_ = true;
        window_->requestUpdate();
    }
}

void DazirMetalView::invalidateDisplayLink()
{
    cancel(diagnosticTimer_);
    // Reported before the fields change, so the line shows the state that is being ended.
    reportRenderingActivity("invalidate");
    // Makes a timer step that is already posted stale, so it draws nothing when it arrives.
    ++frameDriverGeneration_;
    isFrameDriverInstalled_ = false;
    stopFrameTimer();
    displayLinkPaused_ = true;
    updateRequested_ = false;
    isRenderingActive_ = false;
    isPaused_ = true;
    displayLinkFPS_ = 0;
}

} // namespace velmora
