#pragma once

#include "kit/foundation/Date.hpp"

#include <atomic>

namespace tessavin {

/// The keeper's only source of time and of waiting, so tests can run a live keepsake's minutes at once.
class KeepsakeClock {
  public:
    virtual ~KeepsakeClock() = default;
    virtual kit::Date now() = 0;
    /// Waits the given seconds (none when not positive); ends early, without saying so, once `cancelled`
    /// is set. The caller checks the flag itself.
    virtual void wait(double seconds, const std::atomic<bool>& cancelled) = 0;
};

} // namespace tessavin
