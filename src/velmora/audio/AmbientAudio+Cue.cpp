/*
 * Synthesises the short two-tone cue for a session phase and plays it. playCue first checks that
 * sound is wanted and the engine is running, then renders one channel, copies it to the other and
 * hands the finished buffer to the cue player.
 */
#include "velmora/audio/AmbientAudio.hpp"

#include <cmath>
#include <numbers>

namespace velmora {

using tessavin::SessionPhase;

std::pair<double, double> AmbientAudio::cueFrequencies(SessionPhase phase)
{
    // In each pair the second tone is about 1.5 times the first, a fifth above it.
    switch (phase) {
    case SessionPhase::working:
        return {196.0, 293.7};
    case SessionPhase::resting:
        return {146.8, 220.0};
    default:
        return {174.6, 261.6};
    }
}

void AmbientAudio::renderCue(SessionPhase phase, float* samples, std::uint32_t frames)
{
    constexpr double pi = std::numbers::pi;
    const auto [f1, f2] = cueFrequencies(phase);
    for (std::uint32_t n = 0; n < frames; ++n) {
        const double t = n / sampleRate;
        // The squared sine is 0 at the start, peaks at 0.36 s and is 0 again at 0.72 s, so the cue
        // fades in and out without a click; frames past 0.72 s would swell again.
        const double rise = std::sin(pi * t / 0.72);
        const double envelope = rise * rise * 0.48;
        // The sum stays within 0.48 * 1.45, about 0.7, below full scale.
        samples[n] =
            static_cast<float>(envelope * (std::sin(2 * pi * f1 * t) + 0.45 * std::sin(2 * pi * f2 * t)));
    }
}

void AmbientAudio::playCue(SessionPhase cuePhase)
{
    if (!enabled || desiredVolume <= 0 || targetCue_ <= 0 || !engine_ || !engine_->isRunning() ||
        !cuePlayer_) {
        return;
    }
    const auto format = kit::AudioFormat::standard(sampleRate, 2);
    if (!format) {
        return;
    }
    auto buffer = kit::PcmBuffer::make(*format, cueFrames);
    if (!buffer || buffer->channelData(0) == nullptr || buffer->channelData(1) == nullptr) {
        return;
    }
    buffer->setFrameLength(cueFrames);
    renderCue(cuePhase, buffer->channelData(0), cueFrames);
    std::copy_n(buffer->channelData(0), cueFrames, buffer->channelData(1));
    // A new cue cuts off one still sounding.
    kit::AudioEngine::CommandBatch batch(*engine_);
    cuePlayer_->stop();
    cuePlayer_->setVolume(targetCue_);
    // The buffer is moved away here, so both channels must be filled before this.
    cuePlayer_->scheduleBuffer(std::move(buffer));
    cuePlayer_->play();
}

} // namespace velmora
