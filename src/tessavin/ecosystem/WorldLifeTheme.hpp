#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldLifeTheme {
    importantWork,
    recovery,
    movement,
    meditation,
    dayClosed,
};

namespace detail {
inline constexpr std::array<std::string_view, 5> kWorldLifeThemeTexts = {
    "importantWork", "recovery", "movement", "meditation", "dayClosed",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldLifeTheme, 5> allWorldLifeThemeCases()
{
    return enumCases<WorldLifeTheme, 5>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldLifeTheme value)
{
    return detail::kWorldLifeThemeTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldLifeTheme> parseWorldLifeTheme(std::string_view text)
{
    return enumCaseNamed<WorldLifeTheme>(detail::kWorldLifeThemeTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldLifeTheme>
    : JsonEnumCoding<tessavin::WorldLifeTheme, &tessavin::parseWorldLifeTheme,
                     static_cast<std::string_view (*)(tessavin::WorldLifeTheme)>(&tessavin::toString)> {
};
} // namespace kit
