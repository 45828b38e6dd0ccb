#pragma once

#include <array>

namespace tessavin {

/// An orthonormal camera basis and the two directions the focus light takes from it: the sun's and the sea
/// glow's. In 32-bit floats, as the renderer's uniforms use them.
struct FocusLightBasis {
    using Vector = std::array<float, 3>;

    Vector forward{0, 0, -1};
    Vector up{0, 1, 0};
    Vector right{1, 0, 0};

    /// A degenerate camera (eye on the target, up along the view) falls back to fixed axes.
    FocusLightBasis(const Vector& eye, const Vector& target, const Vector& up);

    /// Unit vector of the sun for a sweep of 0 … 1: from just below straight ahead up through up-and-right.
    Vector sunDirection(double sweep) const;
    /// Unit vector of the sea glow: `near` 0 … 1 from close under the camera out toward the horizon.
    Vector glowDirection(float sway, float near) const;

    friend bool operator==(const FocusLightBasis&, const FocusLightBasis&) = default;
};

} // namespace tessavin
