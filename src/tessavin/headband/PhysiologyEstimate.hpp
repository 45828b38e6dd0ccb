#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/PhysiologyTrend.hpp"

namespace tessavin {

// One estimate relative to the personal baseline.
struct PhysiologyEstimate {
    PhysiologyTrend trend = PhysiologyTrend::unknown;
    std::string reason = "请先建立当前情境的个人基线";
    std::optional<double> standardizedDifference;
    std::optional<double> experimentalLogFeature;
    std::vector<std::string> channels;

    /// Whether the estimate says anything: its trend is known.
    bool isAvailable() const { return trend != PhysiologyTrend::unknown; }

    bool operator==(const PhysiologyEstimate&) const = default;
};

} // namespace tessavin
