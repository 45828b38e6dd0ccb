/*
 * Answers whether the setting is on through a replaceable reader; without a reader, or when it has
 * no value, the answer is true.
 */
#include "velmora/world/RestCosmosSettings.hpp"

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
        return true;
    }
    // The reader runs under the lock, so it must not call setStore or isEnabled.
    return store()(key).value_or(true);
}

} // namespace velmora::RestCosmosSettings
