#pragma once

#include "velmora/audio/LcgNoise.hpp"
#include "velmora/audio/StereoFrame.hpp"

namespace velmora {

/// Rain: bright white noise over a softer low-passed part, independent per side (single precision).
class RainGenerator {
  public:
    static constexpr std::uint64_t seed = 1380010318ULL; // "RAIN"

    StereoFrame next()
    {
        const float nL = noise_.sampleFloat();
        const float nR = noise_.sampleFloat();
        lpL_ = lpL_ + (nL - lpL_) * 0.13f;
        lpR_ = lpR_ + (nR - lpR_) * 0.13f;
        return {lpL_ * 0.55f + nL * 0.1f, lpR_ * 0.55f + nR * 0.1f};
    }

  private:
    LcgNoise noise_{seed, LcgNoise::first};
    float lpL_ = 0;
    float lpR_ = 0;
};

} // namespace velmora
