/*
 * Declares the stages of a keepsake's model and ties their text form to JSON.
 */
#pragma once

#include "kit/foundation/Json.hpp"

#include <optional>
#include <string_view>

namespace tessavin {

/// How far a keepsake's model has come.
enum class KeepsakeState { pending, ready, failed };

std::string_view toString(KeepsakeState state);
std::optional<KeepsakeState> parseKeepsakeState(std::string_view text);

} // namespace tessavin

// The cast picks the overload for this enum, since other toString functions share the namespace.
template <>
struct kit::JsonCoding<tessavin::KeepsakeState>
    : kit::JsonEnumCoding<tessavin::KeepsakeState, &tessavin::parseKeepsakeState,
                          static_cast<std::string_view (*)(tessavin::KeepsakeState)>(&tessavin::toString)> {
};
