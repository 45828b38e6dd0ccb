#pragma once

namespace tessavin {

// The rest halo's size, brightness, glow and mote drift for one breath position.
struct CosmicHaloFrame {
    double radius = 0;
    double brightness = 0;
    double glow = 0;
    double moteDrift = 0;
    friend bool operator==(const CosmicHaloFrame&, const CosmicHaloFrame&) = default;
};

// The halo of light around the planet during a rest: it follows the breathing guide and fades in and out at a
// fixed rate. Pure functions; the renderer keeps the presence value and passes its frame time.
namespace CosmicHalo {

inline constexpr double settledRadius = 1.14;
inline constexpr double inhaledRadius = 1.46;
inline constexpr double settledBrightness = 0.58;
inline constexpr double settledGlow = 0.08;
inline constexpr double inhaledGlow = 0.24;
inline constexpr double fadeRate = 0.7; // per second

// Expansion 0 (settled) … 1 (full inhale); reduced motion holds it at 0.5, a non-finite value counts as 0.
CosmicHaloFrame frame(double expansion, bool reducedMotion);
// The frame for a moment of the guided breath (`BreathingGuide`), `elapsed` seconds into the rest.
CosmicHaloFrame frame(double elapsed, double inhale, double exhale, bool reducedMotion);
// The next presence (0 … 1): eases toward 1 while showing, toward 0 otherwise, landing exactly within 0.001.
double presence(double previous, bool showing, double elapsed, bool reducedMotion);
bool shows(bool resting, double breathingStyle, bool enabled);

} // namespace CosmicHalo
} // namespace tessavin
