#pragma once

#include "tessavin/records/MomentumDay.hpp"

#include <vector>

namespace tessavin {

/// The last fourteen logical days, oldest first.
struct MomentumSummary {
    static constexpr int windowDays = 14;

    std::vector<MomentumDay> days;
    int activeDays = 0;         ///< days whose activity is above 0
    double currentActivity = 0; ///< recency-weighted mean activity, 0 … 1

    friend bool operator==(const MomentumSummary&, const MomentumSummary&) = default;
};

} // namespace tessavin
