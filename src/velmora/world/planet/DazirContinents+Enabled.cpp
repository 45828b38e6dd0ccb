#include "velmora/world/planet/DazirContinents.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <algorithm>

namespace velmora::DazirContinents {

bool decideEnabled(const std::optional<std::string>& environmentValue, std::optional<bool> preference)
{
    if (environmentValue && !environmentValue->empty()) {
        std::string lower = *environmentValue;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        return lower != "0" && lower != "false" && lower != "no" && lower != "off";
    }
    return preference.value_or(true);
}

bool isEnabled(const kit::Environment& environment)
{
    static const bool enabled = [&environment] {
        const auto value = environment.value("VELMORA_CONTINENTS");
        if (value && !value->empty()) {
            return decideEnabled(value, std::nullopt);
        }
        std::optional<bool> preference;
        try {
            const kit::Defaults defaults(tessavin::VelmoraInstance::current().defaultsSuiteName, environment);
            preference = defaults.boolValue("worldContinentsEnabled");
        } catch (const std::exception&) {
            // A suite that cannot be opened has no word: the default stands.
        }
        return decideEnabled(std::nullopt, preference);
    }();
    return enabled;
}

bool isEnabled()
{
    return isEnabled(kit::Environment::process());
}

} // namespace velmora::DazirContinents
