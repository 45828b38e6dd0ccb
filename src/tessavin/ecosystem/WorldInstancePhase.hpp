#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldInstancePhase {
    arriving,
    resident,
    departing,
    finished,
};

namespace detail {
inline constexpr std::array<std::string_view, 4> kWorldInstancePhaseTexts = {
    "arriving",
    "resident",
    "departing",
    "finished",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldInstancePhase, 4> allWorldInstancePhaseCases()
{
    return enumCases<WorldInstancePhase, 4>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldInstancePhase value)
{
    return detail::kWorldInstancePhaseTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldInstancePhase> parseWorldInstancePhase(std::string_view text)
{
    return enumCaseNamed<WorldInstancePhase>(detail::kWorldInstancePhaseTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldInstancePhase>
    : JsonEnumCoding<tessavin::WorldInstancePhase, &tessavin::parseWorldInstancePhase,
                     static_cast<std::string_view (*)(tessavin::WorldInstancePhase)>(&tessavin::toString)> {
};
} // namespace kit
