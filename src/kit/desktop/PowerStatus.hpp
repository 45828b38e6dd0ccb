#pragma once

#include "kit/foundation/Signal.hpp"

#include <optional>

namespace kit {

// What the machine says about power and presence that limits how much may be drawn: the battery, the power
// profile, whether the displays are blanked, and how long the user has not touched keyboard or mouse. A
// service that is not there leaves its answer at the default (on mains, normal profile, displays awake, no
// idle reading), never an error. `changed` is emitted on the main thread whenever an answer may have changed.
class PowerStatus {
  public:
    virtual ~PowerStatus() = default;

    virtual bool onBattery() const = 0;
    // The "power-saver" profile stands in for a low power mode.
    virtual bool lowPowerMode() const = 0;
    virtual bool displaysAsleep() const = 0;
    // Seconds since the last input of any kind; none when the desktop does not say. May ask the desktop
    // (a short call), so callers read it only when they need it.
    virtual std::optional<double> idleSeconds() const = 0;

    Signal<> changed;
};

// Answers a program or a test sets directly; the default where no desktop service is reached.
class FixedPowerStatus final : public PowerStatus {
  public:
    bool onBattery() const override { return onBattery_; }
    bool lowPowerMode() const override { return lowPowerMode_; }
    bool displaysAsleep() const override { return displaysAsleep_; }
    std::optional<double> idleSeconds() const override { return idleSeconds_; }

    void setOnBattery(bool value) { set(onBattery_, value); }
    void setLowPowerMode(bool value) { set(lowPowerMode_, value); }
    void setDisplaysAsleep(bool value) { set(displaysAsleep_, value); }
    // Not announced: the desktop never signals idle time, it is polled.
    void setIdleSeconds(std::optional<double> value) { idleSeconds_ = value; }

  private:
    void set(bool& field, bool value)
    {
        field = value;
        changed();
    }

    bool onBattery_ = false;
    bool lowPowerMode_ = false;
    bool displaysAsleep_ = false;
    std::optional<double> idleSeconds_;
};

} // namespace kit
