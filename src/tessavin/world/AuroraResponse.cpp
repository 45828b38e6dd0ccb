/*
 * Builds the five shape numbers from a signal part and a sustained part through one weight table.
 * Each source first brings its parts into 0 … 1. The base and weights of each field add up to no
 * more than 1, which is what keeps the results in range without a clamp, so a changed weight must
 * respect that sum.
 */
#include "tessavin/world/AuroraResponse.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

double signalPart(double signal)
{
    return std::isfinite(signal) ? std::clamp(signal, 0.0, 1.0) : 0.5;
}

double sustainedUnit(double seconds, double saturation)
{
    const double u = seconds / saturation;
    // Negative time counts as 0, and so does an infinite one, which does not saturate.
    return std::isfinite(u) && u > 0 ? std::min(u, 1.0) : 0.0;
}

// One weight table for every source: base + signal weight · r + sustained weight · s.
AuroraResponse weighted(double r, double s)
{
    // A neutral signal of 0.5 with nothing sustained gives an intensity of 0.505.
    return {0.28 + 0.45 * r + 0.25 * s, 0.30 + 0.30 * r + 0.40 * s, 0.25 + 0.43 * r + 0.32 * s,
            0.36 + 0.34 * r + 0.30 * s, 0.22 + 0.43 * r + 0.35 * s};
}

} // namespace

AuroraResponse AuroraResponse::relative(double relativeSignal, double sustainedSeconds)
{
    return weighted(signalPart(relativeSignal),
                    kit::smoothstepUnclamped<double>(sustainedUnit(sustainedSeconds, 1500)));
}

AuroraResponse AuroraResponse::declared(double countedWorkSeconds, double declaredSeconds, bool reducedMotion)
{
    double f = declaredFraction(countedWorkSeconds, declaredSeconds);
    if (reducedMotion) {
        // Rounds down, so 0.37 shows as 0.35 and the full shape waits until the fraction reaches
        // 1.
        f = std::floor(20 * f) / 20;
    }
    return weighted(0.5, kit::smoothstepUnclamped<double>(f));
}

AuroraResponse AuroraResponse::presence(double presenceSignal, double sustainedSeconds)
{
    // Halving caps the sustained part at 0.5, so it adds at most 0.20 to `reach` instead of 0.40.
    return weighted(signalPart(presenceSignal),
                    0.5 * kit::smoothstepUnclamped<double>(sustainedUnit(sustainedSeconds, 300)));
}

double AuroraResponse::declaredFraction(double countedWorkSeconds, double declaredSeconds)
{
    if (!std::isfinite(declaredSeconds) || declaredSeconds <= 0 || !std::isfinite(countedWorkSeconds)) {
        return 0;
    }
    return std::clamp(countedWorkSeconds / declaredSeconds, 0.0, 1.0);
}

AuroraResponse AuroraResponse::mixed(const AuroraResponse& other, double amount) const
{
    const double a = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 1.0;
    const auto mix = [a](double from, double to) { return from + a * (to - from); };
    return {mix(intensity, other.intensity), mix(reach, other.reach), mix(folds, other.folds),
            mix(chroma, other.chroma), mix(flow, other.flow)};
}

} // namespace tessavin
