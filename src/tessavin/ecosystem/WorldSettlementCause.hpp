#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldSettlementCause {
    founding,
    natural,
    importantWork,
    recovery,
    movement,
    meditation,
    dayClosed,
};

namespace detail {
inline constexpr std::array<std::string_view, 7> kWorldSettlementCauseTexts = {
    "founding", "natural", "importantWork", "recovery", "movement", "meditation", "dayClosed",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldSettlementCause, 7> allWorldSettlementCauseCases()
{
    return enumCases<WorldSettlementCause, 7>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldSettlementCause value)
{
    return detail::kWorldSettlementCauseTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldSettlementCause> parseWorldSettlementCause(std::string_view text)
{
    return enumCaseNamed<WorldSettlementCause>(detail::kWorldSettlementCauseTexts, text);
}

/// The cause of a settlement asked for by a life theme: the themed causes follow the themes in order,
/// after founding and natural.
inline constexpr WorldSettlementCause settlementCause(WorldLifeTheme theme)
{
    return static_cast<WorldSettlementCause>(static_cast<std::size_t>(theme) + 2);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldSettlementCause>
    : JsonEnumCoding<tessavin::WorldSettlementCause, &tessavin::parseWorldSettlementCause,
                     static_cast<std::string_view (*)(tessavin::WorldSettlementCause)>(&tessavin::toString)> {
};
} // namespace kit
