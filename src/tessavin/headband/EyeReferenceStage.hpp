/*
 * Converts the stages of the personal eye reference to text and back through one shared table, and
 * builds the JSON coding from those two conversions. Text that matches no stage parses to an empty
 * optional, not to a default.
 */
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/EnumTexts.hpp"

namespace tessavin {

// Where the personal eyes-open / eyes-closed reference stands.
enum class EyeReferenceStage {
    none,
    collectingOpen,
    needsClosed,
    collectingClosed,
    ready,
    insufficientContrast,
};

namespace detail {
// toString indexes this by enumerator number, ready being 4, so a new stage needs the same place
// in both lists.
inline constexpr std::array<std::string_view, 6> kEyeReferenceStageTexts = {
    "none", "collectingOpen", "needsClosed", "collectingClosed", "ready", "insufficientContrast"};
} // namespace detail

inline constexpr std::array<EyeReferenceStage, 6> allEyeReferenceStageCases()
{
    return enumCases<EyeReferenceStage, 6>();
}

inline constexpr std::string_view toString(EyeReferenceStage value)
{
    return detail::kEyeReferenceStageTexts[static_cast<std::size_t>(value)];
}

inline constexpr std::optional<EyeReferenceStage> parseEyeReferenceStage(std::string_view text)
{
    return enumCaseNamed<EyeReferenceStage>(detail::kEyeReferenceStageTexts, text);
}

} // namespace tessavin

// The cast picks the toString overload for this enum, since the namespace has others of the same
// name.
template <>
struct kit::JsonCoding<tessavin::EyeReferenceStage>
    : kit::JsonEnumCoding<tessavin::EyeReferenceStage, &tessavin::parseEyeReferenceStage,
                          static_cast<std::string_view (*)(tessavin::EyeReferenceStage)>(
                              &tessavin::toString)> {
};
