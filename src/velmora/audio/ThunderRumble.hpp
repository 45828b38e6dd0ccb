#pragma once

#include "velmora/audio/LcgNoise.hpp"
#include "velmora/audio/StereoFrame.hpp"

#include <cstddef>
#include <memory>

namespace velmora {

/// A distant thunder rumble: layered low-passed noise with three echoes from a delay line, soft-limited so
/// that no sample reaches ±1 (single precision).
class ThunderRumble {
  public:
    static constexpr std::uint64_t seed = 23723429266212178ULL; // "THUNDER"
    static constexpr std::size_t delayLength = 16384;
    // How long ago each echo tap was written.
    static constexpr std::size_t tapAFrames = 3969;
    static constexpr std::size_t tapBFrames = 7629;
    static constexpr std::size_t tapCFrames = 11951;

    ThunderRumble();
    StereoFrame next();
    /// The direct rumble and the stereo difference of the last frame, before echoes and limiting.
    float lastRumble() const { return lastRumble_; }
    float lastSide() const { return side_; }

  private:
    // Positions wrap with the mask: a position below the cursor must not go negative.
    static std::size_t wrap(std::size_t position) { return position & (delayLength - 1); }

    LcgNoise noise_{seed, LcgNoise::first};
    float sub_ = 0;
    float body_ = 0;
    float air_ = 0;
    float dc_ = 0;
    float side_ = 0;
    float lastRumble_ = 0;
    std::size_t cursor_ = 0;
    std::unique_ptr<float[]> delay_;
};

} // namespace velmora
