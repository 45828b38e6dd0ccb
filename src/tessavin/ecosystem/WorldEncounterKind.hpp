#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldEncounterKind {
    lanternTide,
    windowWind,
    orbitalVisitor,
};

namespace detail {
inline constexpr std::array<std::string_view, 3> kWorldEncounterKindTexts = {
    "lanternTide",
    "windowWind",
    "orbitalVisitor",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldEncounterKind, 3> allWorldEncounterKindCases()
{
    return enumCases<WorldEncounterKind, 3>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldEncounterKind value)
{
    return detail::kWorldEncounterKindTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldEncounterKind> parseWorldEncounterKind(std::string_view text)
{
    return enumCaseNamed<WorldEncounterKind>(detail::kWorldEncounterKindTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldEncounterKind>
    : JsonEnumCoding<tessavin::WorldEncounterKind, &tessavin::parseWorldEncounterKind,
                     static_cast<std::string_view (*)(tessavin::WorldEncounterKind)>(&tessavin::toString)> {
};
} // namespace kit
