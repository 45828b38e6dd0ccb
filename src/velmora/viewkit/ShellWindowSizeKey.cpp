/*
 * Reads the window size from the environment through a single shared key, which is built on first
 * use.
 */
#include "velmora/viewkit/ShellWindowSizeKey.hpp"

namespace velmora {

const kit::EnvironmentKey<kit::Size>& ShellWindowSizeKey::key()
{
    static const kit::EnvironmentKey<kit::Size> instance{defaultValue};
    return instance;
}

kit::Size shellWindowSize(const kit::EnvironmentValues& environment)
{
    return environment.get(ShellWindowSizeKey::key());
}

} // namespace velmora
