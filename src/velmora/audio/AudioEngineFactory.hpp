#pragma once

#include "kit/audio/AudioEngine.hpp"

#include <functional>
#include <memory>

namespace velmora {

/// Makes an engine at a sample rate; tests hand in engines on the offline output.
using AudioEngineFactory = std::function<std::unique_ptr<kit::AudioEngine>(double sampleRate)>;

/// Engines on the platform's real output.
inline AudioEngineFactory defaultAudioEngineFactory()
{
    return [](double sampleRate) {
        return std::make_unique<kit::AudioEngine>(sampleRate, kit::makeDefaultAudioOutput());
    };
}

/// An engine at the rate from the factory, or none when the rate has no standard stereo format or the
/// factory makes none.
inline std::unique_ptr<kit::AudioEngine> makeStereoEngine(const AudioEngineFactory& factory,
                                                          double sampleRate)
{
    if (!kit::AudioFormat::standard(sampleRate, 2)) {
        return nullptr;
    }
    return factory(sampleRate);
}

} // namespace velmora
