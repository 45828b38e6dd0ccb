/*
 * Keeps a fading level and a frame-driven clock, and derives strength and the other readings from
 * that clock. `advance` moves both by a frame, `settle` sets both at once, and the readers use
 * what the last of these calls left. Under reduced motion level and clock skip their easing and
 * the readers return constants.
 */
#include "tessavin/world/FocusLightPresentation.hpp"

#include "tessavin/world/FocusLight.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

double positive(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

void FocusLightPresentation::updateStrength(const FocusLightInput& input)
{
    // Stored because `ripple` needs it after the input is gone.
    declaredSeconds = input.declaredSeconds;
    if (std::isfinite(declaredSeconds) && declaredSeconds > 0 && std::isfinite(shownSeconds)) {
        const double u = std::clamp(shownSeconds / declaredSeconds, 0.0, 1.0);
        strength = FocusLight::startStrength + (1 - FocusLight::startStrength) * u * u * (3 - 2 * u);
    } else {
        strength = FocusLight::startStrength;
    }
}

void FocusLightPresentation::advance(const FocusLightInput& input, bool enabled, double elapsed, bool reduced)
{
    reducedMotion = reduced;
    const bool on = enabled && input.round == WorkingAuroraInput::Round::running;
    const double dt = positive(elapsed);
    const double counted = positive(input.countedWorkSeconds);

    if (reduced) {
        level = on ? 1.0 : 0.0;
    } else {
        level += ((on ? 1.0 : 0.0) - level) * (1 - std::exp(-dt / fadeSeconds));
        // The exponential fade would never reach 0 by itself, so a small remainder is cut off.
        if (!on && level < 0.002) {
            level = 0;
        }
    }
    if (input.round == WorkingAuroraInput::Round::none) {
        return; // the clock and strength keep their last values while the light fades
    }
    if (reduced) {
        shownSeconds = counted;
    } else {
        const double candidate =
            input.round == WorkingAuroraInput::Round::running ? shownSeconds + dt : shownSeconds;
        // With 100 s counted, a candidate of 99.8 is raised to 100, 101 stays, 103 is held at
        // 101.5 and 105 drops back to 100.
        if (candidate < counted || candidate > counted + jumpSeconds) {
            shownSeconds = counted;
        } else {
            shownSeconds = std::min(candidate, counted + leadSeconds);
        }
    }
    // Must follow the clock update, since strength is computed from `shownSeconds`.
    updateStrength(input);
}

// Unlike `advance`, this takes clock and strength from the input even when the round is `none`.
void FocusLightPresentation::settle(const FocusLightInput& input, bool enabled, bool reduced)
{
    reducedMotion = reduced;
    level = enabled && input.round == WorkingAuroraInput::Round::running ? 1.0 : 0.0;
    shownSeconds = positive(input.countedWorkSeconds);
    updateStrength(input);
}

double FocusLightPresentation::breath() const
{
    return reducedMotion ? 0.5 : FocusLight::breath(shownSeconds);
}

double FocusLightPresentation::sweep() const
{
    return reducedMotion ? 1.0 : FocusLight::sweep(shownSeconds);
}

double FocusLightPresentation::sunrise() const
{
    // Scaling by `level` lets the sunrise fade along with the light.
    return reducedMotion ? 0.0 : FocusLight::sunriseEnvelope(sweep()) * level;
}

double FocusLightPresentation::ripple() const
{
    return reducedMotion ? 0.0 : FocusLight::ripple(shownSeconds, declaredSeconds);
}

} // namespace tessavin
