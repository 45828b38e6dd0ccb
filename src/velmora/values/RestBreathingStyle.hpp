#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

/// The breathing visual of a rest, stored by name.
enum class RestBreathingStyle { aurora, softTide, off };

std::string_view toString(RestBreathingStyle style);
/// The case whose name is exactly `text` (letter case counts); none for any other text.
std::optional<RestBreathingStyle> parseRestBreathingStyle(std::string_view text);

} // namespace velmora
