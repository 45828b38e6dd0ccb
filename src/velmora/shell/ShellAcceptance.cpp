/*
 * Decides from environment values whether the acceptance mode is on, and holds one process-wide
 * atomic flag for the hover chrome.
 */
#include "velmora/shell/ShellAcceptance.hpp"

#include "velmora/AppIdentity.hpp"

#include <atomic>
#include <string>

namespace velmora::ShellAcceptance {

bool isActive(const kit::Environment& environment)
{
    const std::string checkPrefix = std::string(AppIdentity::reverseDomainPrefix) + ".check.";
    const auto suite = environment.value("VELMORA_DEFAULTS_SUITE");
    // The scene list must have text, while the folder and data path need only be present. The
    // suite is tested for presence before its prefix is read.
    return environment.nonEmpty("VELMORA_ACCEPTANCE_SCENES") && environment.value("VELMORA_ACCEPTANCE_DIR") &&
           environment.value("VELMORA_DATA_PATH") && suite && suite->starts_with(checkPrefix);
}

bool isActive()
{
    return isActive(kit::Environment::process());
}

namespace {
std::atomic<bool> hoverChromeRevealed{false};
}

bool revealsHoverChrome()
{
    return hoverChromeRevealed.load();
}

void setRevealsHoverChrome(bool reveals)
{
    hoverChromeRevealed.store(reveals);
}

} // namespace velmora::ShellAcceptance
