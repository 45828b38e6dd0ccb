#pragma once

#include <array>
#include <cstdint>

namespace kit {

/// One channel's output buffer handed to a render callback.
struct AudioChannelBuffer {
    float* data = nullptr;
    std::uint32_t byteSize = 0;
};

/// The buffers a source node's render callback writes: `count` of them, one per channel, left first.
struct AudioBufferList {
    static constexpr std::uint32_t maximumCount = 2;
    std::uint32_t count = 0;
    std::array<AudioChannelBuffer, maximumCount> buffers{};
};

} // namespace kit
