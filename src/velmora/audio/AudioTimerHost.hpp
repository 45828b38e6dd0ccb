#pragma once

#include <functional>

namespace velmora {

/// Repeating timers on the main run loop, as the sound's fades and ramps need them.
class AudioTimerHost {
  public:
    using TimerId = long;
    virtual ~AudioTimerHost() = default;
    virtual TimerId scheduleRepeating(double interval, std::function<void()> fire) = 0;
    virtual void cancel(TimerId id) = 0;
};

} // namespace velmora
