#include "tessavin/world/FocusLightSetting.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "tessavin/store/VelmoraInstance.hpp"

#include <stdexcept>
#include <string>

namespace tessavin::FocusLightSetting {

kit::Defaults& store()
{
    static kit::Defaults defaults = [] {
        const kit::Environment environment = kit::Environment::process();
        try {
            return kit::Defaults(VelmoraInstance::current().defaultsSuiteName, environment);
        } catch (const std::invalid_argument&) {
            return kit::Defaults(std::string(VelmoraInstance::formalBundleIdentifier), environment);
        }
    }();
    return defaults;
}

bool enabled()
{
    return enabled(store());
}

bool enabled(const kit::Defaults& store)
{
    return store.boolValue(key).value_or(true);
}

} // namespace tessavin::FocusLightSetting
