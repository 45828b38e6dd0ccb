#pragma once

#include "tessavin/records/SessionPhase.hpp"

#include <optional>

namespace velmora {

// When the tray planet calls the user back: in an eligible phase it waits one
// interval, pulses for 9 s, waits another interval from the end of that burst,
// pulses once more, then stays quiet until the conditions change or the user
// acknowledges it. Times are seconds of uptime.
class MenuBarReminderClock {
  public:
    // The conditions the clock last saw; any change restarts it.
    struct Context {
        tessavin::SessionPhase phase = tessavin::SessionPhase::idle;
        bool enabled = false;
        double interval = 300;
        bool awake = true;
        bool isEligible() const;
        friend bool operator==(const Context&, const Context&) = default;
    };

    static constexpr double burstLength = 9;

    void update(double now, const Context& context);
    void acknowledge(double now);

    bool isActive() const { return isActive_; }
    // Seconds since the running burst began (0 without one).
    double elapsed() const { return elapsed_; }
    std::optional<double> waitingSince() const { return waitingSince_; }

  private:
    void clear();
    void endBurst();
    void stepBurst(double now, std::optional<double> previousTick);
    void stepWait(double now);

    bool isActive_ = false;
    double elapsed_ = 0;
    std::optional<Context> context_;
    std::optional<double> waitingSince_;
    std::optional<double> burstStarted_;
    std::optional<double> lastTick_;
    int burstsDelivered_ = 0;
};

} // namespace velmora
