#pragma once

#include "kit/audio/AudioEngine.hpp"

#include <functional>
#include <memory>

namespace velmora {

/// Makes an engine at a sample rate whose output queues sound as the latency policy says (the ambience a
/// long, growing queue; the instrument a short one); tests hand in engines on the offline output.
using AudioEngineFactory = std::function<std::unique_ptr<kit::AudioEngine>(
    double sampleRate, const kit::AudioLatencyPolicy& latency)>;

/// Engines on the platform's real output.
inline AudioEngineFactory defaultAudioEngineFactory()
{
    return [](double sampleRate, const kit::AudioLatencyPolicy& latency) {
        return std::make_unique<kit::AudioEngine>(sampleRate, kit::makeDefaultAudioOutput(latency));
    };
}

/// An engine at the rate from the factory, or none when the rate has no standard stereo format or the
/// factory makes none.
inline std::unique_ptr<kit::AudioEngine>
makeStereoEngine(const AudioEngineFactory& factory, double sampleRate, const kit::AudioLatencyPolicy& latency)
{
    if (!kit::AudioFormat::standard(sampleRate, 2)) {
        return nullptr;
    }
    return factory(sampleRate, latency);
}

} // namespace velmora
