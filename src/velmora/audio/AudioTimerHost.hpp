#pragma once

#include <functional>

namespace kit {
class Application;
}

namespace velmora {

/// Repeating timers on the main run loop, as the sound's fades and ramps need them.
class AudioTimerHost {
  public:
    using TimerId = long;
    virtual ~AudioTimerHost() = default;
    virtual TimerId scheduleRepeating(double interval, std::function<void()> fire) = 0;
    virtual void cancel(TimerId id) = 0;
};

/// The desktop application's run-loop timers.
class ApplicationTimerHost final : public AudioTimerHost {
  public:
    explicit ApplicationTimerHost(kit::Application& application) : application_(application) {}
    TimerId scheduleRepeating(double interval, std::function<void()> fire) override;
    void cancel(TimerId id) override;

  private:
    kit::Application& application_;
};

} // namespace velmora
