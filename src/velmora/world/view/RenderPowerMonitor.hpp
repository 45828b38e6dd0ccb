#pragma once

#include "kit/desktop/PowerStatus.hpp"
#include "kit/desktop/services/SystemEventSource.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/world/RenderIdleWatch.hpp"
#include "tessavin/world/RenderPowerInputs.hpp"
#include "velmora/world/view/WorldTimers.hpp"

#include <memory>
#include <optional>

namespace kit {
class Defaults;
}

namespace velmora {

// The one process-wide watcher of what limits how much the ocean may draw: battery, the power-saver
// profile, screen lock, blanked displays and, while the user allows it ("renderIdleHint"), how long nobody
// touched keyboard or mouse. Views read its fields when they work out their budget and re-evaluate on
// `didChange`. Main thread only.
class RenderPowerMonitor {
  public:
    struct Services {
        std::shared_ptr<kit::PowerStatus> power;
        // The desktop layer's lock and display-sleep events; none in a headless run.
        kit::SystemEventSource* events = nullptr;
        // Where "renderIdleHint" lives; none reads as off.
        kit::Defaults* defaults = nullptr;
        WorldTimers* timers = nullptr;
    };

    static constexpr const char* idleHintKey = "renderIdleHint";

    explicit RenderPowerMonitor(Services services);
    RenderPowerMonitor(const RenderPowerMonitor&) = delete;
    RenderPowerMonitor& operator=(const RenderPowerMonitor&) = delete;
    ~RenderPowerMonitor();

    // The process's monitor: the one installed by the program, else one with every default (mains power,
    // awake, no idle reading) that never changes.
    static RenderPowerMonitor& shared();
    static void installShared(std::shared_ptr<RenderPowerMonitor> monitor);

    bool onBattery = false;
    bool lowPowerMode = false;
    // Linux tells applications nothing about thermal pressure.
    tessavin::RenderPowerInputs::Thermal thermal = tessavin::RenderPowerInputs::Thermal::nominal;
    bool screenLocked = false;
    bool displaysAsleep = false;

    bool idleHintEnabled() const;
    // Seconds since the last input; none unless "renderIdleHint" is on, or when the desktop gives no
    // finite, non-negative reading.
    std::optional<double> idleSeconds() const;
    // Looks at the idle time once and arms the next look as the idle watch asks.
    void scheduleIdlePoll();

    // The delay of the armed idle look; none when none is armed (tests read it).
    std::optional<double> nextIdlePoll() const { return nextIdlePoll_; }
    const tessavin::RenderIdleWatch& idleWatch() const { return idleWatch_; }

    kit::Signal<> didChange;

    // The rest overlays that sit in a window among the views of this monitor: one another view's overlay
    // showing lets a hidden view give up its targets at once. Each counts for as long as its view holds the
    // token it was given (a token that outlives the monitor does nothing).
    [[nodiscard]] kit::Subscription countRestOverlay();
    std::size_t restOverlayCount() const { return restOverlays_; }
    // Emitted whenever that count changes.
    kit::Signal<> restOverlaysDidChange;

  private:
    void readPowerStatus();
    void systemEvent(kit::SystemEvent event);
    void cancelIdleTimer();

    Services services_;
    tessavin::RenderIdleWatch idleWatch_;
    bool screensSleepByEvent_ = false;
    std::optional<WorldTimers::TimerId> idleTimer_;
    std::optional<double> nextIdlePoll_;
    kit::Subscription powerSubscription_;
    kit::Subscription eventSubscription_;
    kit::Subscription defaultsSubscription_;
    std::size_t restOverlays_ = 0;
    // Timer callbacks hold this weakly, so a fire after destruction does nothing.
    std::shared_ptr<RenderPowerMonitor*> self_;
};

} // namespace velmora
