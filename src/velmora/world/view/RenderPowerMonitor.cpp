/*
 * Keeps a current reading of battery, lock, display sleep and idle time, and emits didChange when
 * a source reports something new. Power changes and desktop events refresh the fields before the
 * signal goes out, while a settings change restarts the idle look. That look is a chain of
 * one-shot timers, each choosing the delay of the next.
 */
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include "kit/foundation/Defaults.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

std::shared_ptr<RenderPowerMonitor>& installed()
{
    static std::shared_ptr<RenderPowerMonitor> monitor;
    return monitor;
}

} // namespace

RenderPowerMonitor::RenderPowerMonitor(Services services)
    : services_(std::move(services)), self_(std::make_shared<RenderPowerMonitor*>(this))
{
    // Guarantees a power source, so the readings below need no null check.
    if (!services_.power) {
        services_.power = std::make_shared<kit::FixedPowerStatus>();
    }
    // Read once before subscribing, so the fields hold real values before any change is announced.
    readPowerStatus();
    powerSubscription_ = services_.power->changed.subscribe([this] {
        readPowerStatus();
        didChange();
    });
    if (services_.events) {
        eventSubscription_ =
            services_.events->events.subscribe([this](const kit::SystemEvent& event) { systemEvent(event); });
    }
    if (services_.defaults) {
        // Any change of the suite may be the idle switch; the budget reads it too.
        defaultsSubscription_ = services_.defaults->changed.subscribe([this](const std::string&) {
            scheduleIdlePoll();
            didChange();
        });
    }
    scheduleIdlePoll();
}

RenderPowerMonitor::~RenderPowerMonitor()
{
    cancelIdleTimer();
}

RenderPowerMonitor& RenderPowerMonitor::shared()
{
    if (!installed()) {
        installed() = std::make_shared<RenderPowerMonitor>(Services{});
    }
    return *installed();
}

void RenderPowerMonitor::installShared(std::shared_ptr<RenderPowerMonitor> monitor)
{
    // The old monitor ends here unless someone else owns it, and references taken from shared()
    // end with it.
    installed() = std::move(monitor);
}

kit::Subscription RenderPowerMonitor::countRestOverlay()
{
    ++restOverlays_;
    restOverlaysDidChange();
    // Releasing the token takes back exactly its own count: of two overlays one remains.
    return kit::Subscription([weak = std::weak_ptr<RenderPowerMonitor*>(self_)] {
        if (const auto self = weak.lock()) {
            --(*self)->restOverlays_;
            (*self)->restOverlaysDidChange();
        }
    });
}

void RenderPowerMonitor::readPowerStatus()
{
    onBattery = services_.power->onBattery();
    lowPowerMode = services_.power->lowPowerMode();
    // Either source is enough: after a sleep event the displays count as asleep until the wake
    // event, even if the power reading says awake.
    displaysAsleep = screensSleepByEvent_ || services_.power->displaysAsleep();
}

void RenderPowerMonitor::systemEvent(kit::SystemEvent event)
{
    switch (event) {
    case kit::SystemEvent::screenLocked:
        screenLocked = true;
        break;
    case kit::SystemEvent::screenUnlocked:
        screenLocked = false;
        break;
    case kit::SystemEvent::screensDidSleep:
        screensSleepByEvent_ = true;
        break;
    case kit::SystemEvent::screensDidWake:
        screensSleepByEvent_ = false;
        break;
    default:
        // Other events change no field, so no signal goes out.
        return;
    }
    readPowerStatus();
    didChange();
}

bool RenderPowerMonitor::idleHintEnabled() const
{
    return services_.defaults && services_.defaults->boolValue(idleHintKey).value_or(false);
}

std::optional<double> RenderPowerMonitor::idleSeconds() const
{
    if (!idleHintEnabled()) {
        return std::nullopt;
    }
    const std::optional<double> seconds = services_.power->idleSeconds();
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

void RenderPowerMonitor::cancelIdleTimer()
{
    if (idleTimer_ && services_.timers) {
        services_.timers->cancel(*idleTimer_);
    }
    idleTimer_.reset();
    nextIdlePoll_.reset();
}

void RenderPowerMonitor::scheduleIdlePoll()
{
    // Dropping the armed look first keeps at most one timer pending, however often settings
    // change.
    cancelIdleTimer();
    const tessavin::RenderIdleWatch::Observation look = idleWatch_.observe(idleSeconds());
    if (look.changed) {
        didChange();
    }
    if (!look.next || !services_.timers) {
        return;
    }
    nextIdlePoll_ = look.next;
    std::weak_ptr<RenderPowerMonitor*> weak = self_;
    idleTimer_ = services_.timers->schedule(*look.next, false, [weak] {
        if (auto self = weak.lock()) {
            (*self)->idleTimer_.reset();
            (*self)->scheduleIdlePoll();
        }
    });
}

} // namespace velmora
