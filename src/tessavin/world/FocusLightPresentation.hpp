#pragma once

#include "tessavin/world/FocusLightInput.hpp"

namespace tessavin {

/// What one view shows of the focus light, advanced every drawn frame: a fading level and a shown clock of
/// work seconds that runs smoothly between the once-a-second inputs.
struct FocusLightPresentation {
    /// Time constant of `level`, in seconds.
    static constexpr double fadeSeconds = 1.7;
    /// How far the shown clock may run ahead of the counted seconds.
    static constexpr double leadSeconds = 1.5;
    /// Beyond this lead the shown clock jumps back to the counted seconds (a reset of the round's time).
    static constexpr double jumpSeconds = 4.5;

    /// How present the light is, 0 … 1.
    double level = 0;
    double shownSeconds = 0;
    /// 0.4 … 1.
    double strength = 0.4;
    double declaredSeconds = 0;
    bool reducedMotion = false;

    void advance(const FocusLightInput& input, bool enabled, double elapsed, bool reducedMotion);
    void settle(const FocusLightInput& input, bool enabled, bool reducedMotion);

    double breath() const;
    double sweep() const;
    double sunrise() const;
    double ripple() const;

    friend bool operator==(const FocusLightPresentation&, const FocusLightPresentation&) = default;

  private:
    void updateStrength(const FocusLightInput& input);
};

} // namespace tessavin
