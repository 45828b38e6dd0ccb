#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldSettlementCause.hpp"

#include <cstdint>

namespace tessavin {

/// A species that has settled for good.
struct WorldSettlement {
    /// Seconds of presentation time a newly settled species takes to fade in.
    static constexpr double fadeSeconds = 90;

    std::int64_t assetNumber = 0;
    /// Presentation time at which it began to appear; moved back to end a fade-in at once.
    double settledAt = 0;
    /// World age when the settlement was decided (for founders: when the world was founded).
    double worldAgeAtSettlement = 0;
    WorldSettlementCause cause = WorldSettlementCause::natural;

    /// How far the species has faded in at presentation time `at`, 0 to 1, along a smoothstep over
    /// `fadeSeconds`; 1 at once when motion is reduced or `at` is not finite.
    double growth(double at, bool reducedMotion) const;

    friend bool operator==(const WorldSettlement&, const WorldSettlement&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldSettlement> {
    static Json encode(const tessavin::WorldSettlement& value);
    static tessavin::WorldSettlement decode(const Json& value, const std::string& path);
};
} // namespace kit
