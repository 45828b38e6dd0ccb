/*
 * Keeps one signal per observed name in a mutex-guarded map; observe creates the entry on first
 * use and post emits it.
 */
#include "kit/foundation/InProcessNotifications.hpp"

namespace kit {

InProcessNotifications& InProcessNotifications::shared()
{
    // Allocated once and never deleted, so it can still be used while other statics are destroyed
    // at exit.
    static InProcessNotifications* const centre = new InProcessNotifications();
    return *centre;
}

Subscription InProcessNotifications::observe(const std::string& name, std::function<void()> handler)
{
    std::shared_ptr<Signal<>> signal;
    {
        std::lock_guard lock(mutex_);
        auto& slot = signals_[name];
        if (!slot) {
            slot = std::make_shared<Signal<>>();
        }
        signal = slot;
    }
    // The subscription keeps the signal's state alive by its own weak reference; the map keeps the signal.
    return signal->subscribe([handler = std::move(handler)] { handler(); });
}

void InProcessNotifications::post(std::string_view name)
{
    std::shared_ptr<Signal<>> signal;
    {
        std::lock_guard lock(mutex_);
        const auto found = signals_.find(name);
        if (found == signals_.end()) {
            return;
        }
        signal = found->second;
    }
    // Emitted after the lock is released, so a handler may itself call observe or post without
    // deadlocking on the mutex.
    signal->emit();
}

} // namespace kit
