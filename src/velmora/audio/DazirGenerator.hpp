#pragma once

#include "velmora/audio/LcgNoise.hpp"
#include "velmora/audio/StereoFrame.hpp"

namespace velmora {

/// The ocean: low-passed noise under slow swells, panned gently from side to side (double precision).
class DazirGenerator {
  public:
    static constexpr std::uint64_t seed = 340431028558ULL; // "DAZIR"
    static constexpr double sampleRate = 44100.0;

    StereoFrame next();
    /// The pan of the frame at time t: ±0.1 at its extremes.
    static double pan(double t);

  private:
    LcgNoise noise_{seed, LcgNoise::first};
    double slow_ = 0;
    double fast_ = 0;
    double t_ = 0;
};

} // namespace velmora
