#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"

#include <string>

namespace tessavin {

/// A themed settlement asked for by a life cue.
struct WorldSettlementRequest {
    WorldLifeTheme theme = WorldLifeTheme::importantWork;
    /// The cue's day.
    std::string dayKey;
    /// Awake time from which the request may be acted on.
    double dueAt = 0;

    friend bool operator==(const WorldSettlementRequest&, const WorldSettlementRequest&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldSettlementRequest> {
    static Json encode(const tessavin::WorldSettlementRequest& value);
    static tessavin::WorldSettlementRequest decode(const Json& value, const std::string& path);
};
} // namespace kit
