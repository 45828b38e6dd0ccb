#pragma once

#include "kit/foundation/Json.hpp"

#include <string>

namespace tessavin {

/// A recent life theme that favours some encounter kinds until it expires.
struct WorldThemeInfluence {
    /// The day of the cue that set it.
    std::string dayKey;
    /// Presentation time at which the influence ends.
    double expiresAt = 0;

    friend bool operator==(const WorldThemeInfluence&, const WorldThemeInfluence&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldThemeInfluence> {
    static Json encode(const tessavin::WorldThemeInfluence& value);
    static tessavin::WorldThemeInfluence decode(const Json& value, const std::string& path);
};
} // namespace kit
