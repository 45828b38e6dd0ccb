#pragma once

#include "kit/audio/AudioLatencyPolicy.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

/// Where an engine's mixed stereo goes: a sound server's playback stream, or the calling thread (offline).
class AudioOutput {
  public:
    /// Fills `frames` frames of left and right samples; never allocates or locks.
    using RenderFunction = std::function<void(std::uint32_t frames, float* left, float* right)>;
    /// Runs after each render cycle on the same thread, outside the real-time part.
    using CycleEnd = std::function<void()>;

    virtual ~AudioOutput() = default;
    /// Begins pulling audio at the rate; false when the output cannot be opened.
    virtual bool start(double sampleRate, RenderFunction render, CycleEnd afterCycle) = 0;
    /// Stops pulling; once it returns no render call is in flight.
    virtual void stop() = 0;
    /// True when rendering happens only on the caller's request, on the caller's thread.
    virtual bool rendersManually() const = 0;
};

/// The platform's real output (the sound server's playback stream), queueing as the policy says.
std::unique_ptr<AudioOutput> makeDefaultAudioOutput(const AudioLatencyPolicy& latency);

} // namespace kit
