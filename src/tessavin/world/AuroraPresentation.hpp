#pragma once

#include "tessavin/world/AuroraResponse.hpp"

#include <optional>

namespace tessavin {

/// What one view shows of the aurora, advanced every drawn frame: it fades the aurora's visibility, swaps the
/// style and the work/rest look only while the aurora is invisible, eases the work/rest blend and eases the
/// shown shape toward the target. No clock of its own; the renderer passes the frame's seconds.
struct AuroraPresentation {
    /// The style value of the work look.
    static constexpr double auroraStyle = 1.0;
    /// Below this `halo` the aurora counts as invisible: style, look, pulse and shape may jump.
    static constexpr double invisibleHalo = 0.01;
    /// Time constant of the shape easing, in seconds.
    static constexpr double responseSeconds = 1.0;

    /// At or below 0 no aurora is grown.
    double style = 0;
    /// Visibility, 0 … 1.
    double halo = 0;
    /// 0 = the work look, 1 = the rest look.
    double pulse = 1;
    bool working = false;
    /// None until the first frame.
    std::optional<AuroraResponse> response;

    explicit AuroraPresentation(double style) : style(style) {}

    void advance(bool enabled, bool working, double restStyle, const AuroraResponse& target, double elapsed,
                 double worldBlend, bool reducedMotion);
    /// The breathing movement, flattened toward 0.5 as the work look takes over.
    double expansion(double breathing) const;
    double waterReflection() const;
    /// Jumps to a state without easing (a view that starts, or must show a state at once).
    void settle(double halo, double style, bool working, std::optional<AuroraResponse> response);

    friend bool operator==(const AuroraPresentation&, const AuroraPresentation&) = default;
};

} // namespace tessavin
