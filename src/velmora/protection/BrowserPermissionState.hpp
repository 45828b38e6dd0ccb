#pragma once

#include <optional>
#include <string_view>

namespace velmora {

/// Whether this application may read a browser's front tab.
enum class BrowserPermissionState {
    notChecked,
    notRunning,
    needsPermission,
    denied,
    authorized,
    unavailable
};

std::string_view toString(BrowserPermissionState state);
std::optional<BrowserPermissionState> parseBrowserPermissionState(std::string_view text);

} // namespace velmora
