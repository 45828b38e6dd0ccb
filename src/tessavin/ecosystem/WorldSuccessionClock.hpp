#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldPendingSettlement.hpp"
#include "tessavin/ecosystem/WorldSettlementRequest.hpp"

#include <optional>
#include <vector>

namespace tessavin {

/// The succession's awake-time clock and its queues. A default-made clock is the fresh one.
struct WorldSuccessionClock {
    double awakeTime = 0;
    /// Awake time of the last settlement decision.
    std::optional<double> lastSettledAt;
    /// Waiting themed requests, oldest first.
    std::vector<WorldSettlementRequest> requests;
    /// Decided settlements in the order of decision.
    std::vector<WorldPendingSettlement> pending;

    friend bool operator==(const WorldSuccessionClock&, const WorldSuccessionClock&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldSuccessionClock> {
    static Json encode(const tessavin::WorldSuccessionClock& value);
    static tessavin::WorldSuccessionClock decode(const Json& value, const std::string& path);
};
} // namespace kit
