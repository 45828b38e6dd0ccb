#pragma once

#include "velmora/protection/BrowserPermissionState.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Reads which website a supported browser shows in front. Called only off the main thread (a lookup may
/// block), one call at a time.
class BrowserDomainReader {
  public:
    struct Reading {
        BrowserPermissionState permission = BrowserPermissionState::notChecked;
        std::optional<std::string> host; ///< lower case; only with `authorized` and a web address

        friend bool operator==(const Reading&, const Reading&) = default;
    };

    /// The browsers whose front tab focus protection asks about, by desktop file ID.
    static constexpr std::array<std::string_view, 3> supportedBrowsers{
        "google-chrome.desktop", "microsoft-edge.desktop", "brave-browser.desktop"};
    static bool isSupported(std::string_view identifier);

    virtual ~BrowserDomainReader() = default;
    /// The permission to read the browser's tabs; `prompt` lets the desktop ask the user where it can.
    virtual BrowserPermissionState permission(const std::string& identifier, bool prompt) = 0;
    /// The permission that applies and, when allowed, the host of the front tab.
    virtual Reading activeHost(const std::string& identifier) = 0;
};

} // namespace velmora
