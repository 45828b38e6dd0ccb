#pragma once

#include "kit/foundation/Json.hpp"

#include <optional>
#include <string_view>

namespace tessavin {

/// Where a keepsake's model comes from: made live for the round, or taken from the built-in library.
enum class KeepsakeSource { tripoLive, tripoLibrary };

std::string_view toString(KeepsakeSource source);
std::optional<KeepsakeSource> parseKeepsakeSource(std::string_view text);

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::KeepsakeSource>
    : kit::JsonEnumCoding<tessavin::KeepsakeSource, &tessavin::parseKeepsakeSource,
                          static_cast<std::string_view (*)(tessavin::KeepsakeSource)>(&tessavin::toString)> {
};
