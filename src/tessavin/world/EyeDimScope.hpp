#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// When closed eyes may dim the world. Stored by its case name under the preference "eyeDimScope".
enum class EyeDimScope { off, rest, restAndWork };

inline constexpr std::array<EyeDimScope, 3> allEyeDimScopes{EyeDimScope::off, EyeDimScope::rest,
                                                            EyeDimScope::restAndWork};

std::string_view toString(EyeDimScope value);
/// Exact case name; anything else is none.
std::optional<EyeDimScope> parseEyeDimScope(std::string_view text);

} // namespace tessavin

namespace kit {
/// Written as its case name; any other text does not read.
template <>
struct JsonCoding<tessavin::EyeDimScope>
    : JsonEnumCoding<tessavin::EyeDimScope, &tessavin::parseEyeDimScope,
                     static_cast<std::string_view (*)(tessavin::EyeDimScope)>(&tessavin::toString)> {
};
} // namespace kit
