#pragma once

namespace tessavin {

/// The plants of one patch: trees, flowers and bloom 0 … 1, and 0, 1 or 2 butterflies.
struct WorldGrowthStage {
    double trees = 0;
    double flowers = 0;
    double bloom = 0;
    int butterflies = 0;

    friend bool operator==(const WorldGrowthStage&, const WorldGrowthStage&) = default;
};

} // namespace tessavin
