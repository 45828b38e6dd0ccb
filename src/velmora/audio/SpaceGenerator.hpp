#pragma once

#include "velmora/audio/LcgNoise.hpp"
#include "velmora/audio/StereoFrame.hpp"

namespace velmora {

/// Deep space: four low partials (65.4, 98.0, 130.8, 196.1 Hz) over a faint dust of noise (double precision).
class SpaceGenerator {
  public:
    static constexpr std::uint64_t seed = 357895852627ULL; // "STARS"
    static constexpr double sampleRate = 44100.0;

    StereoFrame next();

  private:
    LcgNoise noise_{seed, LcgNoise::second};
    double dust_ = 0;
    double t_ = 0;
};

} // namespace velmora
