#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldEcosystemContext {
    ambient,
    working,
    resting,
};

namespace detail {
inline constexpr std::array<std::string_view, 3> kWorldEcosystemContextTexts = {
    "ambient",
    "working",
    "resting",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldEcosystemContext, 3> allWorldEcosystemContextCases()
{
    return enumCases<WorldEcosystemContext, 3>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldEcosystemContext value)
{
    return detail::kWorldEcosystemContextTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldEcosystemContext> parseWorldEcosystemContext(std::string_view text)
{
    return enumCaseNamed<WorldEcosystemContext>(detail::kWorldEcosystemContextTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldEcosystemContext>
    : JsonEnumCoding<tessavin::WorldEcosystemContext, &tessavin::parseWorldEcosystemContext,
                     static_cast<std::string_view (*)(tessavin::WorldEcosystemContext)>(
                         &tessavin::toString)> {
};
} // namespace kit
