#pragma once

#include "tessavin/world/WorldInputIdentity.hpp"

#include <optional>

namespace tessavin {

/// The headband's pulse stream as the router reads it. Times are uptime seconds.
struct WorldPulseInput {
    WorldInputIdentity identity;
    bool connected = false;
    bool isValid = false;
    /// Beats per minute.
    std::optional<double> bpm;
    std::optional<double> windowEnd;

    friend bool operator==(const WorldPulseInput&, const WorldPulseInput&) = default;
};

} // namespace tessavin
