/*
 * Converts breathing styles to and from their stored names through one shared table.
 */
#include "velmora/values/RestBreathingStyle.hpp"

#include "tessavin/ecosystem/EnumTexts.hpp"

namespace velmora {
namespace {
// Indexed by enum value, so order must match: softTide is 1 and reads names[1].
constexpr std::array<std::string_view, 3> names{"aurora", "softTide", "off"};
}

std::string_view toString(RestBreathingStyle style)
{
    return names[static_cast<std::size_t>(style)];
}

std::optional<RestBreathingStyle> parseRestBreathingStyle(std::string_view text)
{
    return tessavin::enumCaseNamed<RestBreathingStyle>(names, text);
}

} // namespace velmora
