#pragma once

#include "kit/desktop/services/SystemEventSource.hpp"

#include <cstddef>

namespace kit {

/// System events for tests and headless runs: nothing happens unless injected.
class HeadlessSystemEvents final : public SystemEventSource {
  public:
    /// Emits the event on the calling thread (the tests' main thread).
    void inject(SystemEvent event) { events.emit(event); }
    void sleepPreparationFinished() override { ++sleepPreparationsFinished_; }

    /// How often the application said its suspend work was done.
    std::size_t sleepPreparationsFinished() const { return sleepPreparationsFinished_; }

  private:
    std::size_t sleepPreparationsFinished_ = 0;
};

} // namespace kit
