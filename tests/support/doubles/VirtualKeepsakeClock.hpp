#pragma once

// A keeper's clock whose time passes only when the keeper waits, and then at once: a wait moves the clock
// on by its length instead of sleeping, and every wait's end is noted.
#include "kit/foundation/Date.hpp"
#include "tessavin/keepsake/KeepsakeClock.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace testing_support {

class VirtualKeepsakeClock : public tessavin::KeepsakeClock {
  public:
    explicit VirtualKeepsakeClock(kit::Date start) : now_(start) {}
    kit::Date now() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void wait(double seconds, const std::atomic<bool>&) override
    {
        std::lock_guard lock(mutex_);
        now_ = now_.addingTimeInterval(std::max(seconds, 0.0));
        wakes_.push_back(now_);
    }
    void advance(double seconds)
    {
        std::lock_guard lock(mutex_);
        now_ = now_.addingTimeInterval(seconds);
    }
    std::vector<kit::Date> wakes()
    {
        std::lock_guard lock(mutex_);
        return wakes_;
    }

  private:
    std::mutex mutex_;
    kit::Date now_;
    std::vector<kit::Date> wakes_;
};

} // namespace testing_support
