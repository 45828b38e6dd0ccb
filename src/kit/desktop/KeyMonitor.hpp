#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/ui/Input.hpp"

#include <cstdint>
#include <functional>
#include <map>

namespace kit {

class Window;

// The application's local monitors of key presses: every key press a window
// receives passes the monitors (newest first) before its views see it; a
// monitor that uses the key ends it there.
class KeyMonitor {
  public:
    // Returns whether it used the key.
    using Handler = std::function<bool(Window& window, const KeyEvent& event)>;

    static KeyMonitor& shared();

    // The monitor runs until the token is reset or destroyed.
    [[nodiscard]] Subscription add(Handler handler);
    bool dispatch(Window& window, const KeyEvent& event);
    std::size_t count() const { return handlers_.size(); }

  private:
    std::map<std::uint64_t, Handler> handlers_;
    std::uint64_t next_ = 1;
};

} // namespace kit
