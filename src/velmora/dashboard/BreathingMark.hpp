#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// A quiet cue for natural breathing: concentric circles that swell for 4 seconds and shrink for 4,
/// one breath every 8 seconds, for as long as the mark shows. A cue, not a measurement. Still, at
/// scale 1, when told to reduce motion.
struct BreathingMark {
    bool reducedMotion = false;

    struct Scales {
        double disc = 1;
        double ring = 1;
        friend bool operator==(const Scales&, const Scales&) = default;
    };
    /// The disc's and inner ring's scales `elapsed` seconds after the mark came on screen: breathed
    /// out (0.85, 0.85) at 0, breathed in (1.1, 1.2) at 4, out again at 8, eased in and out.
    static Scales scalesAt(double elapsed, bool reducedMotion);
    static constexpr double side = 118;
    static constexpr double breathSeconds = 8;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
