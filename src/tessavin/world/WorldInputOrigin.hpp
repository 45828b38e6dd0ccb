#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// Where a body-signal stream comes from: a device, made-up preview or demo data, or a recording.
enum class WorldInputOrigin { live, synthetic, replay };

inline constexpr std::array<WorldInputOrigin, 3> allWorldInputOrigins{
    WorldInputOrigin::live, WorldInputOrigin::synthetic, WorldInputOrigin::replay};

std::string_view toString(WorldInputOrigin value);
/// Exact case name; anything else is none.
std::optional<WorldInputOrigin> parseWorldInputOrigin(std::string_view text);

} // namespace tessavin

namespace kit {
/// Written as its case name; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldInputOrigin>
    : JsonEnumCoding<tessavin::WorldInputOrigin, &tessavin::parseWorldInputOrigin,
                     static_cast<std::string_view (*)(tessavin::WorldInputOrigin)>(&tessavin::toString)> {
};
} // namespace kit
