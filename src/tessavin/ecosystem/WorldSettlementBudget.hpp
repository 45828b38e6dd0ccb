#pragma once

#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// The daily allowance of settlement decisions. A default-made budget is the empty one.
struct WorldSettlementBudget {
    /// The day that `settledToday` counts.
    std::optional<std::string> dayKey;
    std::int64_t settledToday = 0;
    /// When the last settlement was decided.
    std::optional<double> lastSettledAt;

    friend bool operator==(const WorldSettlementBudget&, const WorldSettlementBudget&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldSettlementBudget> {
    static Json encode(const tessavin::WorldSettlementBudget& value);
    static tessavin::WorldSettlementBudget decode(const Json& value, const std::string& path);
};
} // namespace kit
