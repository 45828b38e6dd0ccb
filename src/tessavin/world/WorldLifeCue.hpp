#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"

#include <string>

namespace tessavin {

/// One event of the user's day, handed to the director with every update; each id is taken in once.
struct WorldLifeCue {
    std::string id;
    WorldLifeTheme theme = WorldLifeTheme::importantWork;
    /// The day the event belongs to.
    std::string dayKey;

    friend bool operator==(const WorldLifeCue&, const WorldLifeCue&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldLifeCue> {
    static Json encode(const tessavin::WorldLifeCue& value);
    static tessavin::WorldLifeCue decode(const Json& value, const std::string& path);
};
} // namespace kit
