#pragma once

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
    std::array<WorldLifeTheme, 5> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = static_cast<WorldLifeTheme>(i);
    return cases;
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldLifeTheme value)
{
    return detail::kWorldLifeThemeTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldLifeTheme> parseWorldLifeTheme(std::string_view text)
{
    for (std::size_t i = 0; i < detail::kWorldLifeThemeTexts.size(); ++i) {
        if (detail::kWorldLifeThemeTexts[i] == text)
            return static_cast<WorldLifeTheme>(i);
    }
    return std::nullopt;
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
