#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

namespace velmora {

/// EEG mode's glyph with its clock: it animates at up to 12 frames a second while reduced motion is off
/// and either the state moves by itself or the panel is open; otherwise it holds the pose of time 0.35
/// and asks for no frame.
struct EEGModeGlyph {
    static constexpr double stillTime = 0.35;
    static constexpr double frameInterval = 1.0 / 12;

    tessavin::EEGModeStatus status;
    double size = 34;
    bool reducedMotion = false;
    bool popoverOpen = false;
    bool emphasized = false;

    bool animating() const { return !reducedMotion && (status.animates() || popoverOpen); }
    /// The time drawn for a frame at `clock` seconds of the window's frame clock.
    double time(double clock) const;
    kit::View view() const;
};

} // namespace velmora
