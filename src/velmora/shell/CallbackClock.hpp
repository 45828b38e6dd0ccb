#pragma once

#include "kit/foundation/Clock.hpp"

#include <functional>
#include <utility>

namespace velmora {

/// Both clock readings taken from the functions the window was handed, so the panels read the same
/// clocks as the rest of the window (manual ones in tests).
class CallbackClock final : public kit::WallClock, public kit::UptimeClock {
  public:
    CallbackClock(std::function<kit::Date()> wallNow, std::function<double()> uptime)
        : wallNow_(std::move(wallNow)), uptime_(std::move(uptime))
    {
    }

    kit::Date now() const override { return wallNow_(); }
    double uptime() const override { return uptime_(); }

  private:
    std::function<kit::Date()> wallNow_;
    std::function<double()> uptime_;
};

} // namespace velmora
