#pragma once
#include "tessavin/ecosystem/EnumTexts.hpp"

#include "kit/foundation/Json.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tessavin {

enum class WorldDirectorError {
    unsupportedVersion,
    invalidState,
};

namespace detail {
inline constexpr std::array<std::string_view, 2> kWorldDirectorErrorTexts = {
    "unsupportedVersion",
    "invalidState",
};
} // namespace detail

/// Every case in declaration order.
inline constexpr std::array<WorldDirectorError, 2> allWorldDirectorErrorCases()
{
    return enumCases<WorldDirectorError, 2>();
}

/// The stored text of a case: its own name.
inline constexpr std::string_view toString(WorldDirectorError value)
{
    return detail::kWorldDirectorErrorTexts[static_cast<std::size_t>(value)];
}

/// The case whose stored text is exactly `text`; none for any other text.
inline constexpr std::optional<WorldDirectorError> parseWorldDirectorError(std::string_view text)
{
    return enumCaseNamed<WorldDirectorError>(detail::kWorldDirectorErrorTexts, text);
}

} // namespace tessavin

namespace kit {
/// Written as its stored text; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldDirectorError>
    : JsonEnumCoding<tessavin::WorldDirectorError, &tessavin::parseWorldDirectorError,
                     static_cast<std::string_view (*)(tessavin::WorldDirectorError)>(&tessavin::toString)> {
};
} // namespace kit
