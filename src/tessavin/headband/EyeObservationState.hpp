/*
 * Gives each eye state a fixed text and uses the same table in both directions, so what toString
 * writes, parseEyeObservationState can read back. The JSON coding at the end is built from these
 * two functions, so both must keep agreeing.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// What the eye-closure estimate says: unknown whenever it cannot judge.
enum class EyeObservationState {
    unknown,
    open,
    closed,
};

namespace detail {
// Indexed by the enumerator's number, so the order here must match the enum: closed is 2 and picks
// the third text.
inline constexpr std::array<std::string_view, 3> kEyeObservationStateTexts = {"unknown", "open", "closed"};
} // namespace detail

inline constexpr std::array<EyeObservationState, 3> allEyeObservationStateCases()
{
    return enumCases<EyeObservationState, 3>();
}

inline constexpr std::string_view toString(EyeObservationState value)
{
    return detail::kEyeObservationStateTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<EyeObservationState> parseEyeObservationState(std::string_view text)
{
    return enumCaseNamed<EyeObservationState>(detail::kEyeObservationStateTexts, text);
}

} // namespace tessavin

template <>
struct kit::JsonCoding<tessavin::EyeObservationState>
    : kit::JsonEnumCoding<tessavin::EyeObservationState, &tessavin::parseEyeObservationState,
                          static_cast<std::string_view (*)(tessavin::EyeObservationState)>(
                              &tessavin::toString)> {
};
