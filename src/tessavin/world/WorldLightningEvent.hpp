#pragma once

#include <cstdint>

namespace tessavin {

/// The lightning at one moment: the current slot's strike, how bright its flash is now and how loud its
/// thunder.
struct WorldLightningEvent {
    /// Brightness of the flash now, 0 to 0.72.
    float flash = 0;
    /// The strike's hash; the renderer shapes the bolt from it.
    std::uint32_t seed = 0;
    /// Seconds since the strike of the current slot.
    float age = 0;
    /// Loudness of the thunder now, 0 to 0.64.
    float thunderGain = 0;

    friend bool operator==(const WorldLightningEvent&, const WorldLightningEvent&) = default;
};

} // namespace tessavin
