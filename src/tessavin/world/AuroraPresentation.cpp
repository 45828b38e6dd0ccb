/*
 * Moves one view's shown aurora by a step per call. A change between work and rest with different
 * styles first drives `halo` down, swaps the look once it is below `invisibleHalo`, and starts the
 * rise in the same call. Pulse and shape jump while the aurora is invisible and ease otherwise.
 */
#include "tessavin/world/AuroraPresentation.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

void AuroraPresentation::advance(bool enabled, bool wantWorking, double restStyle,
                                 const AuroraResponse& target, double elapsed, double worldBlend,
                                 bool reducedMotion)
{
    const double b = std::isfinite(worldBlend) ? std::clamp(worldBlend, 0.0, 1.0) : 1.0;
    const double wantedStyle = wantWorking ? auroraStyle : restStyle;

    if (!wantWorking && !working) {
        style = restStyle; // a rest stays a rest; its style changes need no fade
    } else if (working == wantWorking && style == wantedStyle) {
        // settled
    } else if (style == wantedStyle || halo < invisibleHalo) {
        // With equal styles the look may swap at full visibility, because the pulse below then
        // eases the difference.
        working = wantWorking;
        style = wantedStyle;
    }
    // Otherwise the shown look stays for this frame while the aurora fades out.

    const double haloBefore = halo;
    const double haloTarget = enabled && working == wantWorking && style > 0 ? 1.0 : 0.0;
    halo += b * (haloTarget - halo);

    const double pulseTarget = working ? 0.0 : 1.0;
    // Tests the halo from before this step: with b = 1 it may already stand at 1, and the newly
    // swapped look would otherwise ease in from the old pulse and shape.
    if (haloBefore < invisibleHalo) {
        pulse = pulseTarget;
        response = target;
        return;
    }
    pulse += b * (pulseTarget - pulse);

    if (reducedMotion || !response) {
        response = target;
    } else if (std::isfinite(elapsed) && elapsed > 0) {
        // Independent of frame rate: one second covers about 63 % of the way, however it is
        // divided.
        response = response->mixed(target, 1 - std::exp(-elapsed / responseSeconds));
    }
}

double AuroraPresentation::expansion(double breathing) const
{
    if (pulse >= 1) {
        return breathing;
    }
    // A breathing value of 0.9 at pulse 0.5 gives 0.7.
    return 0.5 + (breathing - 0.5) * std::max(pulse, 0.0);
}

double AuroraPresentation::waterReflection() const
{
    return std::clamp(pulse, 0.0, 1.0);
}

void AuroraPresentation::settle(double newHalo, double newStyle, bool newWorking,
                                std::optional<AuroraResponse> shape)
{
    halo = newHalo;
    style = newStyle;
    working = newWorking;
    response = shape;
    pulse = newWorking ? 0.0 : 1.0;
}

} // namespace tessavin
