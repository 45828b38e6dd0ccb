#pragma once

#include "tessavin/world/WorldInputIdentity.hpp"

#include <optional>

namespace tessavin {

/// The headband's EEG trend as the router reads it. Times are uptime seconds, the router's own clock.
struct WorldEEGInput {
    WorldInputIdentity identity;
    bool connected = false;
    /// The signal pipeline judges the feedback usable.
    bool feedbackUsable = false;
    /// 0 … 1, 0.5 neutral.
    std::optional<double> relativeTrend;
    /// End of the analysis window.
    std::optional<double> windowEnd;

    friend bool operator==(const WorldEEGInput&, const WorldEEGInput&) = default;
};

} // namespace tessavin
