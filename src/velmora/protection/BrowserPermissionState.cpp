/*
 * Converts browser permission states to text names and back through one shared table.
 */
#include "velmora/protection/BrowserPermissionState.hpp"

#include "tessavin/ecosystem/EnumTexts.hpp"

#include <array>

namespace velmora {
namespace {
// In the order of the enum's cases, because toString() uses the case's value as index: authorized
// is 4 and gives names[4].
constexpr std::array<std::string_view, 6> names{"notChecked", "notRunning", "needsPermission",
                                                "denied",     "authorized", "unavailable"};
}

std::string_view toString(BrowserPermissionState state)
{
    return names[static_cast<std::size_t>(state)];
}

std::optional<BrowserPermissionState> parseBrowserPermissionState(std::string_view text)
{
    return tessavin::enumCaseNamed<BrowserPermissionState>(names, text);
}

} // namespace velmora
