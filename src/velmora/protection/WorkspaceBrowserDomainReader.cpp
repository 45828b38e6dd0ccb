/*
 * Answers the browser-reading interface from the list of running applications alone: both queries
 * rest on whether the identifier is in that list, and the host stays empty.
 */
#include "velmora/protection/WorkspaceBrowserDomainReader.hpp"

#include "kit/desktop/Workspace.hpp"

#include <algorithm>

namespace velmora {

bool WorkspaceBrowserDomainReader::hasWindow(const std::string& identifier) const
{
    // Held in a local so that begin() and end() belong to the same list.
    const auto running = workspace_.runningApplications();
    return std::any_of(running.begin(), running.end(),
                       [&](const kit::RunningApplication& app) { return app.identifier == identifier; });
}

BrowserPermissionState WorkspaceBrowserDomainReader::permission(const std::string& identifier,
                                                                bool /*prompt*/)
{
    // There is nothing to prompt for: the desktop offers no way to grant it.
    return hasWindow(identifier) ? BrowserPermissionState::unavailable : BrowserPermissionState::notRunning;
}

BrowserDomainReader::Reading WorkspaceBrowserDomainReader::activeHost(const std::string& identifier)
{
    // The prompt argument has no effect, since permission() ignores it.
    return {permission(identifier, false), std::nullopt};
}

} // namespace velmora
