/*
 * Adapts the desktop application to the audio timer interface, keeping no timer records of its
 * own.
 */
#pragma once

#include "velmora/audio/AudioTimerHost.hpp"

namespace kit {
class Application;
}

namespace velmora {

/// The desktop application's run-loop timers.
class ApplicationTimerHost final : public AudioTimerHost {
  public:
    explicit ApplicationTimerHost(kit::Application& application) : application_(application) {}
    TimerId scheduleRepeating(double interval, std::function<void()> fire) override;
    void cancel(TimerId id) override;

  private:
    // Borrowed, so the application must outlive this host.
    kit::Application& application_;
};

} // namespace velmora
