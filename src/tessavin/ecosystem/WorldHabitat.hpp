#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldHabitat {
    water,
    land,
    space,
};

namespace detail {
inline constexpr std::array<std::string_view, 3> kWorldHabitatTexts = {
    "water",
    "land",
    "space",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldHabitat, 3> allWorldHabitatCases()
{
    return enumCases<WorldHabitat, 3>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldHabitat value)
{
    return detail::kWorldHabitatTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldHabitat> parseWorldHabitat(std::string_view text)
{
    return enumCaseNamed<WorldHabitat>(detail::kWorldHabitatTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldHabitat>
    : JsonEnumCoding<tessavin::WorldHabitat, &tessavin::parseWorldHabitat,
                     static_cast<std::string_view (*)(tessavin::WorldHabitat)>(&tessavin::toString)> {
};
} // namespace kit
