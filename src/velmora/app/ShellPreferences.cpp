/*
 * Builds both interface switches from stored Booleans, each off by default.
 */
#include "velmora/app/ShellPreferences.hpp"

#include "kit/foundation/Defaults.hpp"

namespace velmora {

ShellPreferences ShellPreferences::load(const kit::Defaults& defaults)
{
    // The braces fill the fields by position, so this order must follow their declaration; swapped
    // Booleans would still compile.
    return ShellPreferences{defaults.boolValue("hideInterface").value_or(false),
                            defaults.boolValue("developerToolsVisible").value_or(false)};
}

} // namespace velmora
