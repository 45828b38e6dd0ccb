#pragma once

#include "tessavin/keepsake/KeepsakeClock.hpp"

namespace tessavin {

/// The wall clock, and real waits that notice cancellation within 50 ms.
class SystemKeepsakeClock : public KeepsakeClock {
  public:
    kit::Date now() override;
    void wait(double seconds, const std::atomic<bool>& cancelled) override;
};

} // namespace tessavin
