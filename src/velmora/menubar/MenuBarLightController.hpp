#pragma once

#include "kit/foundation/Published.hpp"
#include "kit/foundation/Signal.hpp"
#include "velmora/menubar/MenuBarMotionClock.hpp"
#include "velmora/menubar/MenuBarReminderClock.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class AppModel;

// The animation state of the tray planet: whether a pulse runs (the come-back
// reminder, a settings preview, a stop cue), how bright its ring is, and how
// far the planet and its satellite have turned. Drives itself with a frame
// timer whose rate follows what shows and the power state. Times are uptime.
class MenuBarLightController {
  public:
    // What the light reads from the desktop besides the model, and its timers.
    struct Environment {
        std::function<double()> uptime;
        std::function<long(double interval, bool repeats, std::function<void()> fire)> schedule;
        std::function<void(long)> cancel;
        std::function<bool()> systemReducesMotion = [] { return false; };
        std::function<bool()> displaysAsleep = [] { return false; };
        std::function<bool()> lowPowerMode = [] { return false; };
        // Whether a tray shows the status item. Where none does, only the main window's settings show the
        // light: while that window is not seen the light is drawn for nobody and stands still.
        std::function<bool()> trayShown = [] { return true; };
    };
    // The aligned one-shot frame at 1/12 s (see `timerInterval`).
    static constexpr double alignedInterval = -1;
    // How long a preview or cue pulse lasts.
    static constexpr double pulseLength = 9;

    explicit MenuBarLightController(Environment environment);
    ~MenuBarLightController();
    MenuBarLightController(const MenuBarLightController&) = delete;
    MenuBarLightController& operator=(const MenuBarLightController&) = delete;

    // Follows the model from now on; a second call does nothing.
    void bind(AppModel& model);
    // The user acted from the tray: ends any pulse and restarts the reminder's wait and count.
    void acknowledgeReminder();
    // The settings' preview of the pulse (only with the reminder on and the system awake).
    void previewReminder();
    // The desktop's motion preference, the displays or the power state changed.
    void environmentChanged() { refresh(); }
    // Starts the reminder pulse's preview at `uptime` (none forgets it); takes effect at the next `refresh`.
    void setPreviewStart(std::optional<double> uptime) { previewStart_ = uptime; }
    // Recomputes the light from the model and the clocks, publishes it and sets the frame timer.
    void refresh();
    // The model the light follows; none before `bind`.
    AppModel* boundModel() const { return model_; }

    kit::Published<bool> isActive{false, kit::Published<bool>::Notify::onlyOnChange};
    kit::Published<double> intensity{0, kit::Published<double>::Notify::onlyOnChange};
    kit::Published<double> rotation{0, kit::Published<double>::Notify::onlyOnChange};
    kit::Published<double> orbit{0, kit::Published<double>::Notify::onlyOnChange};
    // Once per frame in which any of the four changed, after all of them are stored.
    kit::Signal<> changed;

    // The frame timer's interval: 0 none, `alignedInterval` the aligned one-shot.
    double timerInterval() const { return timerInterval_; }

  private:
    struct Frame;
    MenuBarReminderClock::Context reminderContext() const;
    void expirePulses(double now, const MenuBarReminderClock::Context& context);
    double pulseIntensity(double now, bool active, bool reducedMotion) const;
    void publish(bool active, double intensity);
    double chooseInterval(bool halted, bool reducedMotion, bool active) const;
    void schedule(double interval);
    void cancelTimer();
    void stopCueChanged(std::int64_t token);

    Environment env_;
    AppModel* model_ = nullptr;
    MenuBarReminderClock clock_;
    MenuBarMotionClock motion_;
    std::optional<double> previewStart_;
    std::optional<double> cueStart_;
    std::optional<long> timer_;
    double timerInterval_ = 0;
    std::optional<tessavin::SessionPhase> lastPhase_;
    std::int64_t lastCueToken_ = 0;
    std::vector<kit::Subscription> subscriptions_;
};

} // namespace velmora
