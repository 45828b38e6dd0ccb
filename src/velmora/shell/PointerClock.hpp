#pragma once

#include <limits>

namespace velmora {

/// The time of the last pointer move (uptime seconds). Held by reference by the main window and its idle
/// check, so writing it re-evaluates nothing.
class PointerClock {
  public:
    static constexpr double distantPast = -std::numeric_limits<double>::infinity();
    double lastMove = distantPast;
};

} // namespace velmora
