#include "kit/audio/AudioLatencyPolicy.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

AudioLatencyPolicy AudioLatencyPolicy::steady()
{
    return {0.4, 2.0, 1.5};
}

AudioLatencyPolicy AudioLatencyPolicy::responsive()
{
    return {0.02, 0.04, 1.5};
}

double AudioLatencyPolicy::grownFrom(double current) const
{
    return std::clamp(current * growth, initial, ceiling);
}

AudioLatencyPolicy::ServerBuffer AudioLatencyPolicy::serverBuffer(double latency, double sampleRate,
                                                                  std::uint32_t bytesPerFrame)
{
    const auto frames = static_cast<std::uint32_t>(std::max(1.0, std::round(latency * sampleRate)));
    ServerBuffer buffer;
    buffer.targetBytes = frames * bytesPerFrame;
    // Sound starts with the queue full, so the first cycles have the whole latency to spare.
    buffer.prebufferBytes = buffer.targetBytes;
    // The server asks for more once a quarter has played: the queue never runs below three quarters
    // while the output keeps up.
    buffer.minimumRequestBytes = std::max<std::uint32_t>(1, frames / 4) * bytesPerFrame;
    return buffer;
}

} // namespace kit
