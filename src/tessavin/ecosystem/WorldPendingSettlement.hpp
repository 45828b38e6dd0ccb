#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldSettlementCause.hpp"

#include <cstdint>

namespace tessavin {

/// A settlement that has been decided but not yet shown.
struct WorldPendingSettlement {
    std::int64_t assetNumber = 0;
    /// Awake time at which it was decided.
    double decidedAt = 0;
    /// World age when it was decided; carried into the settlement.
    double worldAgeAtSettlement = 0;
    /// Natural or a themed cause, never founding.
    WorldSettlementCause cause = WorldSettlementCause::natural;

    friend bool operator==(const WorldPendingSettlement&, const WorldPendingSettlement&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldPendingSettlement> {
    static Json encode(const tessavin::WorldPendingSettlement& value);
    static tessavin::WorldPendingSettlement decode(const Json& value, const std::string& path);
};
} // namespace kit
