#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace kit {

/// The engine's one sample format: 32-bit float, one buffer per channel (non-interleaved), at a rate.
struct AudioFormat {
    double sampleRate = 0;
    std::uint32_t channelCount = 0;

    /// The standard format for a rate and a channel count; none for a rate that is not positive and finite
    /// or a channel count other than one or two (the engine mixes to stereo).
    static std::optional<AudioFormat> standard(double sampleRate, std::uint32_t channelCount)
    {
        if (!std::isfinite(sampleRate) || sampleRate <= 0 || channelCount < 1 || channelCount > 2) {
            return std::nullopt;
        }
        return AudioFormat{sampleRate, channelCount};
    }

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

} // namespace kit
