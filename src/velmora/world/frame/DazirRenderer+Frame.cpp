#include "velmora/world/frame/DazirRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double volcanoDuration = tessavin::WorldVolcanoEvent::duration;
// How far past the feed's last state the shown presentation time may run on its own.
constexpr double presentationLead = 1.25;
// The drawn eruption keeps this close to its target, and jumps when the target moves further than
// `volcanoJump`.
constexpr float volcanoSlack = 0.5f;
constexpr float volcanoJump = 1.5f;

} // namespace

float DazirRenderer::takeFrameStep(double now)
{
    const double step = now - lastFrame;
    lastFrame = now;
    // A non-finite step (a clock that jumped to infinity) counts as no time.
    uncappedStep = std::isfinite(step) ? std::max(step, 0.0) : 0.0;
    return std::isfinite(step) ? static_cast<float>(std::clamp(step, 0.0, double{maximumFrameStep})) : 0.0f;
}

double DazirRenderer::effectiveWeatherPace(double pace)
{
    if (!std::isfinite(pace)) {
        return 1;
    }
    return pace <= 0 ? 0 : std::min(pace, 12.0);
}

void DazirRenderer::advanceClocks(float elapsed)
{
    if (reducedMotion) {
        return;
    }
    time += elapsed;
    weatherTime += elapsed * effectiveWeatherPace(weatherPace);
    if (!catalogSettings_.paused) {
        catalogTime += elapsed * std::clamp(catalogSettings_.speed, 0.0f, 2.0f);
    }
}

void DazirRenderer::advanceSmoothing(float elapsed)
{
    const float k = 1 - std::exp(-0.7f * elapsed);
    const auto ease = [k](float& value, float target) { value += (target - value) * k; };
    ease(progress, targetProgress);
    ease(richness, targetRichness);
    ease(signal, targetSignal);
    ease(signalMix, signalEnabled ? 1.0f : 0.0f);
    ease(resting, isResting ? 1.0f : 0.0f);
}

void DazirRenderer::advanceVolcano(float elapsed)
{
    if (volcanoPreviewElapsed) {
        if (!reducedMotion) {
            *volcanoPreviewElapsed += elapsed;
        }
        if (*volcanoPreviewElapsed >= volcanoDuration) {
            volcanoPreviewElapsed.reset();
        }
    }
    if (!ecosystemState_ || !ecosystemState_->volcano) {
        volcanoEventID.reset();
        volcanoElapsed = 0;
        return;
    }
    const tessavin::WorldVolcanoEvent& event = *ecosystemState_->volcano;
    // Only the scene time added since the state arrived is capped; capping the sum would pin the shown
    // time below 1.25 s and no eruption starting later would ever show.
    const double added =
        catalogSettings_.paused ? 0 : std::clamp(double{time - ecosystemReceivedAt}, 0.0, presentationLead);
    const double shown = ecosystemState_->presentationTime + added;
    const double sinceStart = shown - event.startsAt;
    const float target =
        std::isfinite(sinceStart) ? static_cast<float>(std::clamp(sinceStart, 0.0, volcanoDuration)) : 0.0f;
    const bool sameEvent = volcanoEventID && *volcanoEventID == event.id;
    if (sameEvent && std::abs(target - volcanoElapsed) <= volcanoJump) {
        if (!reducedMotion && !catalogSettings_.paused) {
            volcanoElapsed =
                std::clamp(volcanoElapsed + elapsed, target - volcanoSlack, target + volcanoSlack);
        }
        return;
    }
    volcanoEventID = event.id;
    volcanoElapsed = target;
}

} // namespace velmora
