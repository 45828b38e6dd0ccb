#include "kit/desktop/KeyMonitor.hpp"

#include <vector>

namespace kit {

KeyMonitor& KeyMonitor::shared()
{
    static KeyMonitor instance;
    return instance;
}

Subscription KeyMonitor::add(Handler handler)
{
    const std::uint64_t id = next_++;
    handlers_.emplace(id, std::move(handler));
    return Subscription([this, id] { handlers_.erase(id); });
}

bool KeyMonitor::dispatch(Window& window, const KeyEvent& event)
{
    // A handler may remove monitors (a card that closes on Escape): run from a copy.
    std::vector<Handler> newestFirst;
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
        newestFirst.push_back(it->second);
    }
    for (const Handler& handler : newestFirst) {
        if (handler(window, event)) {
            return true;
        }
    }
    return false;
}

} // namespace kit
