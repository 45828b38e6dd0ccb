#pragma once

#include <optional>

namespace velmora {

// The tray planet's animation time: advances with uptime while animating,
// freezes otherwise, and skips gaps over 2 s (sleep, a stall) without a jump.
class MenuBarMotionClock {
  public:
    // 7 turns of the planet (24 s) and 24 orbits of the satellite (7 s).
    static constexpr double period = 168;

    void update(double now, bool animating);
    double elapsed() const { return elapsed_; }

  private:
    double elapsed_ = 0;
    std::optional<double> previous_;
};

} // namespace velmora
