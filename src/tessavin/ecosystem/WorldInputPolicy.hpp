#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The user's choice of what drives the world's response. Stored by its raw string.
enum class WorldInputPolicy { natural, eeg, body, automatic };

inline constexpr std::array<WorldInputPolicy, 4> allWorldInputPolicies{
    WorldInputPolicy::natural, WorldInputPolicy::eeg, WorldInputPolicy::body, WorldInputPolicy::automatic};

std::string_view toString(WorldInputPolicy policy);
std::optional<WorldInputPolicy> parseWorldInputPolicy(std::string_view text);

} // namespace tessavin

namespace kit {
/// Written as its case name; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldInputPolicy>
    : JsonEnumCoding<tessavin::WorldInputPolicy, &tessavin::parseWorldInputPolicy,
                     static_cast<std::string_view (*)(tessavin::WorldInputPolicy)>(&tessavin::toString)> {
};
} // namespace kit
