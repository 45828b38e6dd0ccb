/*
 * Turns model changes, desktop state and two clocks into one published light, all through
 * `refresh`. The subscriptions made in `bind` and the frame timer lead there: it advances the
 * clocks, drops pulses that ran out, works out intensity and angles, publishes them and picks the
 * next timer. When the chosen interval is 0 no timer runs, so a model change or a call such as
 * `environmentChanged` has to start it again.
 */
#include "velmora/menubar/MenuBarLightController.hpp"

#include "velmora/app/AppModel.hpp"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using tessavin::SessionPhase;

bool isTimedPhase(SessionPhase phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp || phase == SessionPhase::resting;
}

// Three swells of 3 s: dark at 0, 3, 6 and 9 s, full at 1.5, 4.5 and 7.5 s.
double swell(double t)
{
    // Outside 0 to 9 s the pulse is dark. Inside, t = 0.75 gives (1 - cos(pi / 2)) / 2 = 0.5,
    // halfway up the first swell.
    if (!std::isfinite(t) || t < 0 || t >= 9)
        return 0;
    return (1 - std::cos(2 * std::numbers::pi * t / 3)) / 2;
}

double fraction(double v)
{
    return v - std::floor(v);
}

} // namespace

MenuBarLightController::MenuBarLightController(Environment environment) : env_(std::move(environment))
{
}

MenuBarLightController::~MenuBarLightController()
{
    // The callbacks capture `this`, so the subscriptions and the timer must go before the members
    // they use.
    subscriptions_.clear();
    cancelTimer();
}

void MenuBarLightController::bind(AppModel& model)
{
    if (model_)
        return;
    model_ = &model;
    // Seeded before subscribing, so the phase and token already in the model do not count as
    // changes and an old cue starts no pulse.
    lastPhase_ = model.snapshot.get().phase;
    lastCueToken_ = model.stopCueToken.get();
    subscriptions_.push_back(model.snapshot.subscribe([this](const tessavin::SessionSnapshot& s) {
        // Only the phase feeds the light, so other snapshot changes cost no refresh.
        if (lastPhase_ == s.phase)
            return;
        lastPhase_ = s.phase;
        refresh();
    }));
    subscriptions_.push_back(model.isSystemAwake.subscribe([this](const bool&) { refresh(); }));
    subscriptions_.push_back(model.menuBarReminderEnabled.subscribe([this](const bool&) { refresh(); }));
    subscriptions_.push_back(model.menuBarReminderMinutes.subscribe([this](const double&) { refresh(); }));
    subscriptions_.push_back(model.reducedMotion.subscribe([this](const bool&) { refresh(); }));
    subscriptions_.push_back(model.isPreparingToExit.subscribe([this](const bool&) { refresh(); }));
    subscriptions_.push_back(model.isWindowVisible.subscribe([this](const bool&) { refresh(); }));
    subscriptions_.push_back(
        model.stopCueToken.subscribe([this](const std::int64_t& token) { stopCueChanged(token); }));
    refresh();
}

void MenuBarLightController::stopCueChanged(std::int64_t token)
{
    if (token == lastCueToken_)
        return;
    // Stored before the checks below, so a cue that arrives during sleep or exit is dropped rather
    // than played later.
    lastCueToken_ = token;
    if (!model_ || !model_->isSystemAwake.get() || model_->isPreparingToExit.get())
        return;
    cueStart_ = env_.uptime();
    refresh();
}

void MenuBarLightController::acknowledgeReminder()
{
    previewStart_.reset();
    cueStart_.reset();
    clock_.acknowledge(env_.uptime());
    refresh();
}

void MenuBarLightController::previewReminder()
{
    if (!model_ || !model_->menuBarReminderEnabled.get() || !model_->isSystemAwake.get())
        return;
    previewStart_ = env_.uptime();
    refresh();
}

MenuBarReminderClock::Context MenuBarLightController::reminderContext() const
{
    const double seconds = model_->menuBarReminderMinutes.get() * 60;
    // An interval below one second, zero or negative is raised to 1 s, and one that is not finite
    // becomes 300 s.
    return {.phase = model_->snapshot.get().phase,
            .enabled = model_->menuBarReminderEnabled.get() && !model_->isPreparingToExit.get(),
            .interval = std::isfinite(seconds) ? std::max(seconds, 1.0) : 300.0,
            .awake = model_->isSystemAwake.get()};
}

void MenuBarLightController::expirePulses(double now, const MenuBarReminderClock::Context& context)
{
    if (!context.enabled || !context.awake)
        previewStart_.reset();
    if (previewStart_ && now - *previewStart_ >= pulseLength)
        previewStart_.reset();
    // Turning the reminder off ends a preview but leaves a stop cue running; sleep or exit ends
    // both.
    if (!context.awake || model_->isPreparingToExit.get())
        cueStart_.reset();
    if (cueStart_ && now - *cueStart_ >= pulseLength)
        cueStart_.reset();
}

double MenuBarLightController::pulseIntensity(double now, bool active, bool reducedMotion) const
{
    // With reduced motion an active light holds a steady 0.55 instead of swelling.
    if (reducedMotion || !active)
        return active ? 0.55 : 0;
    // A preview takes precedence over a cue, and both over the reminder. A cue hidden this way
    // still ages.
    if (previewStart_ || cueStart_)
        return swell(now - (previewStart_ ? *previewStart_ : *cueStart_));
    return clock_.isActive() ? swell(clock_.elapsed()) : 0;
}

void MenuBarLightController::refresh()
{
    if (!model_)
        return;
    const double now = env_.uptime();
    const MenuBarReminderClock::Context context = reminderContext();
    // The clock and the pulse starts must be brought up to `now` before `active` and the intensity
    // read them. A pulse begun 9 s ago is thus gone before it is drawn.
    clock_.update(now, context);
    expirePulses(now, context);
    const bool reducedMotion = model_->reducedMotion.get() || env_.systemReducesMotion();
    const bool active = clock_.isActive() || previewStart_ || cueStart_;
    const bool unseen = !env_.trayShown() && !model_->isWindowVisible.get();
    const bool halted = !context.awake || env_.displaysAsleep() || unseen;
    const bool exiting = model_->isPreparingToExit.get();
    // This freezes only the angles; preview and cue pulses are timed by uptime and go on ageing.
    motion_.update(now, !halted && !exiting && !reducedMotion);
    publish(active, pulseIntensity(now, active, reducedMotion));
    schedule(chooseInterval(halted || exiting, reducedMotion, active));
}

void MenuBarLightController::publish(bool active, double newIntensity)
{
    const double newRotation = fraction(motion_.elapsed() / 24);
    const double newOrbit = fraction(motion_.elapsed() / 7);
    // Compared before the four values are set, since afterwards nothing would differ.
    const bool differs = active != isActive.get() || newIntensity != intensity.get() ||
                         newRotation != rotation.get() || newOrbit != orbit.get();
    isActive.set(active);
    intensity.set(newIntensity);
    rotation.set(newRotation);
    orbit.set(newOrbit);
    if (differs)
        changed.emit();
}

// The first matching case wins, so halting beats reduced motion, and reduced motion beats activity
// and power. Low power slows an active light from 24 frames a second to the aligned frames.
double MenuBarLightController::chooseInterval(bool stopped, bool reducedMotion, bool active) const
{
    const bool lowPower = env_.lowPowerMode();
    if (stopped)
        return 0;
    if (reducedMotion)
        return 1;
    if (active)
        return lowPower ? alignedInterval : 1.0 / 24;
    if (lowPower)
        return 1.0 / 8;
    return isTimedPhase(model_->snapshot.get().phase) ? alignedInterval : 1.0 / 15;
}

void MenuBarLightController::schedule(double interval)
{
    if (interval == alignedInterval) {
        // One frame in the middle of the next rotation step (12 steps a second).
        cancelTimer();
        timerInterval_ = alignedInterval;
        // The delay depends on where the motion stands, so it is worked out anew for each frame.
        // With e = 0.1, 12e is 1.2 and the delay (1 + 1.5 - 1.2) / 12 = 0.108 s, which lands at
        // 2.5 / 12, the middle of step 2.
        const double e = motion_.elapsed();
        const double delay = (std::floor(12 * e) + 1.5 - 12 * e) / 12;
        timer_ = env_.schedule(delay, false, [this] {
            // This one-shot has fired, so its id is forgotten before `refresh` can reach
            // `cancelTimer`.
            timer_.reset();
            refresh();
        });
        return;
    }
    // An unchanged repeating timer is left running; re-arming it on every refresh would keep
    // pushing its next firing back.
    if (timerInterval_ == interval)
        return;
    cancelTimer();
    timerInterval_ = interval;
    if (interval > 0)
        timer_ = env_.schedule(interval, true, [this] { refresh(); });
}

void MenuBarLightController::cancelTimer()
{
    if (timer_)
        env_.cancel(*timer_);
    timer_.reset();
}

} // namespace velmora
