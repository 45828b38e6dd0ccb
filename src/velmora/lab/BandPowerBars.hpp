#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGBandPowers.hpp"

#include <array>

namespace velmora {

/// Five bars with the relative power of the EEG bands from 1 to 45 Hz, in percent, standing on one
/// baseline: a band with all the power reaches 75 points, one with none keeps a 3-point stub. A value that
/// draws what it is given.
struct BandPowerBars {
    tessavin::EEGBandPowers bands;

    /// Each band's share of the total in the order δ, θ, α, β, γ. A total that is not above the smallest
    /// normal double counts as that value, so the division never fails; a share that is still not finite
    /// (a power of infinity) counts as none.
    static std::array<double, 5> fractions(const tessavin::EEGBandPowers& bands);
    /// The height of a share's bar: 75 points for all of it, never below 3.
    static double barHeight(double fraction);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
