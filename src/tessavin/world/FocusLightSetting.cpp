#include "tessavin/world/FocusLightSetting.hpp"

#include "kit/foundation/Defaults.hpp"

namespace tessavin::FocusLightSetting {

bool enabled(const kit::Defaults& store)
{
    return store.boolValue(key).value_or(true);
}

} // namespace tessavin::FocusLightSetting
