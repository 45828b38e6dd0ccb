#pragma once

namespace tessavin {

/// The aurora's shape as five numbers, each kept within 0 … 1 by the constructors. The renderer feeds each to
/// the curtain look parameter of the same name (strength, extent, folding, colour strength, speed of motion).
struct AuroraResponse {
    double intensity = 0;
    double reach = 0;
    double folds = 0;
    double chroma = 0;
    double flow = 0;

    /// From a relative EEG signal (0 … 1, 0.5 neutral); the sustained part saturates after 25 minutes.
    static AuroraResponse relative(double relativeSignal, double sustainedSeconds);
    /// From the share of the declared round time done; under reduced motion in steps of 1/20.
    static AuroraResponse declared(double countedWorkSeconds, double declaredSeconds, bool reducedMotion);
    /// From the headband presence signal; its sustained part saturates after 5 minutes at half weight.
    static AuroraResponse presence(double presenceSignal, double sustainedSeconds);

    /// 0 … 1; 0 without a usable declared length or counted time.
    static double declaredFraction(double countedWorkSeconds, double declaredSeconds);

    /// Every field moved `amount` of the way toward `other`; a non-finite amount counts as 1.
    AuroraResponse mixed(const AuroraResponse& other, double amount) const;

    friend bool operator==(const AuroraResponse&, const AuroraResponse&) = default;
};

} // namespace tessavin
