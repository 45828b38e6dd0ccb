/*
 * Asks the given store for the switch on each call and keeps no copy of the answer here.
 */
#include "tessavin/world/FocusLightSetting.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <stdexcept>
#include <string>

namespace tessavin::FocusLightSetting {

bool enabled(const kit::Defaults& store)
{
    return store.boolValue(key).value_or(true);
}

} // namespace tessavin::FocusLightSetting
