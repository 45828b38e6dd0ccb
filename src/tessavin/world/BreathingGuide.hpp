#pragma once

namespace tessavin {

/// One moment of the guided breath: which half of the cycle, how far the chest is filled (0 … 1) and how far
/// the current half has run (0 … 1).
/// The half of the breath: breathing in (the expansion rises 0 → 1) or out (it falls 1 → 0).
enum class BreathingPhase { inhale, exhale };

struct BreathingState {
    BreathingPhase phase = BreathingPhase::inhale;
    double expansion = 0;
    double phaseProgress = 0;

    friend bool operator==(const BreathingState&, const BreathingState&) = default;
};

/// The guided breath shared by the rest overlay and the rest halo: a cosine rise while breathing in, the
/// mirrored fall while breathing out.
namespace BreathingGuide {

/// Inhale and exhale seconds are held to 1 … 20 (4 and 6 when not finite); a negative or non-finite elapsed
/// time counts as 0.
BreathingState state(double elapsed, double inhale, double exhale);

} // namespace BreathingGuide
} // namespace tessavin
