#include "velmora/world/planet/RestCosmosSettings.hpp"

#include "kit/foundation/Defaults.hpp"
#include "velmora/l10n/L10n.hpp"

#include <mutex>

namespace velmora::RestCosmosSettings {

namespace {
std::mutex storeMutex;
BooleanReader& store()
{
    static BooleanReader reader;
    return reader;
}
} // namespace

void setStore(BooleanReader reader)
{
    std::lock_guard lock(storeMutex);
    store() = std::move(reader);
}

bool isEnabled()
{
    std::lock_guard lock(storeMutex);
    if (!store()) {
        // The application's own suite, the one the settings sheet's switch writes.
        return L10n::defaults().boolValue(key).value_or(true);
    }
    return store()(key).value_or(true);
}

} // namespace velmora::RestCosmosSettings
