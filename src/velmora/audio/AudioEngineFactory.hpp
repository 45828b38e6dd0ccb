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

} // namespace velmora
