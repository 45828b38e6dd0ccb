/*
 * Reads the stored choice and combines it with the configuration and prompt state into a mode,
 * where the first matching test wins.
 */
#include "tessavin/keepsake/KeepsakeConsent.hpp"

namespace tessavin {

bool KeepsakeConsent::enabled(const kit::Defaults& defaults)
{
    return defaults.boolValue(enabledKey).value_or(false);
}

bool KeepsakeConsent::decided(const kit::Defaults& defaults)
{
    return defaults.contains(enabledKey);
}

KeepsakeMode KeepsakeConsent::mode(bool enabled, bool decided, bool configured, bool askingNow)
{
    if (!configured) {
        return KeepsakeMode::library("not-configured");
    }
    if (enabled) {
        return KeepsakeMode::live();
    }
    // enabled is false by now, so a decision here means the user said no.
    if (decided) {
        return KeepsakeMode::library("not-enabled");
    }
    if (askingNow) {
        return KeepsakeMode::hold();
    }
    return KeepsakeMode::library("undecided");
}

} // namespace tessavin
