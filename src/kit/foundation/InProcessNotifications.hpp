#pragma once

#include "kit/foundation/Signal.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace kit {

// Named notifications inside the process, posted without an object: one part announces, any other that
// listens for the name hears it on the posting thread. Names nobody listens for are dropped.
class InProcessNotifications {
  public:
    // The process's default centre.
    static InProcessNotifications& shared();

    [[nodiscard]] Subscription observe(const std::string& name, std::function<void()> handler);
    void post(std::string_view name);

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Signal<>>, std::less<>> signals_;
};

} // namespace kit
