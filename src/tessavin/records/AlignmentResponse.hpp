#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The answer to a direction check-in. Stored by its raw string, which is also its id.
enum class AlignmentResponse { aligned, drifting, notAligned };

inline constexpr std::array<AlignmentResponse, 3> allAlignmentResponses{
    AlignmentResponse::aligned, AlignmentResponse::drifting, AlignmentResponse::notAligned};

std::string_view toString(AlignmentResponse response);
std::optional<AlignmentResponse> parseAlignmentResponse(std::string_view text);
/// The Chinese label (also its translation key).
std::string_view label(AlignmentResponse response);

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::AlignmentResponse> {
    static Json encode(tessavin::AlignmentResponse value);
    static tessavin::AlignmentResponse decode(const Json& value, const std::string& path);
};
