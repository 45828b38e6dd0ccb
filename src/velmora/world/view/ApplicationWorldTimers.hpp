/*
 * Adapts the desktop application to the WorldTimers interface, so code written against that
 * interface needs no knowledge of kit.
 */
#pragma once

#include "velmora/world/view/WorldTimers.hpp"

namespace kit {
class Application;
}

namespace velmora {

// The desktop application's run-loop timers and uptime.
class ApplicationWorldTimers final : public WorldTimers {
  public:
    explicit ApplicationWorldTimers(kit::Application& application) : application_(application) {}
    TimerId schedule(double seconds, bool repeats, std::function<void()> fire) override;
    void cancel(TimerId id) override;
    double uptime() const override;

  private:
    // Held by reference, so the application must outlive this object.
    kit::Application& application_;
};

} // namespace velmora
