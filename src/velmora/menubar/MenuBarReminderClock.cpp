/*
 * Decides from the times its caller passes in when a reminder burst starts and ends. Each update
 * compares the time and context with the last ones: a change starts over, an ineligible context
 * keeps it quiet, and otherwise control goes to the running burst or to the wait before the next.
 * waitingSince_ and burstStarted_ are not set together.
 */
#include "velmora/menubar/MenuBarReminderClock.hpp"

#include <cmath>

namespace velmora {

namespace {

// A gap between two updates longer than this means the clock was not watching (sleep, a stall).
constexpr double longestGap = 2;

} // namespace

bool MenuBarReminderClock::Context::isEligible() const
{
    using tessavin::SessionPhase;
    return enabled && awake &&
           (phase == SessionPhase::idle || phase == SessionPhase::returning || phase == SessionPhase::paused);
}

void MenuBarReminderClock::clear()
{
    context_.reset();
    lastTick_.reset();
    burstsDelivered_ = 0;
    waitingSince_.reset();
    endBurst();
}

void MenuBarReminderClock::endBurst()
{
    burstStarted_.reset();
    isActive_ = false;
    elapsed_ = 0;
}

void MenuBarReminderClock::update(double now, const Context& context)
{
    if (!std::isfinite(now) || now < 0) {
        clear();
        return;
    }
    const std::optional<double> previousTick = lastTick_;
    lastTick_ = now;
    // A time earlier than the last one restarts the clock too, since stored start times would
    // otherwise lie in the future.
    if (!context_ || !(*context_ == context) || (previousTick && now < *previousTick)) {
        context_ = context;
        burstsDelivered_ = 0;
        waitingSince_ = context.isEligible() ? std::optional<double>(now) : std::nullopt;
        endBurst();
        return;
    }
    if (!context.isEligible()) {
        waitingSince_.reset();
        endBurst();
        return;
    }
    if (burstStarted_) {
        stepBurst(now, previousTick);
        return;
    }
    if (!waitingSince_) {
        if (burstsDelivered_ < 2)
            waitingSince_ = now;
        return;
    }
    stepWait(now);
}

void MenuBarReminderClock::stepBurst(double now, std::optional<double> previousTick)
{
    const double t = now - *burstStarted_;
    // At 8.9 s the burst goes on and at 9 s it ends; a gap of more than 2 s ends it early.
    if (t < burstLength && (!previousTick || now - *previousTick <= longestGap)) {
        elapsed_ = t;
        return;
    }
    // The count already includes this burst: after the first it is 1 and a new wait begins, after
    // the second it is 2 and none does.
    waitingSince_ = burstsDelivered_ <= 1 ? std::optional<double>(now) : std::nullopt;
    endBurst();
}

void MenuBarReminderClock::stepWait(double now)
{
    // With an interval of 300 and a wait from 1000, 1299 gives -1 and waits on, 1301 gives 1 and
    // pulses, 1303 gives 3 and waits anew.
    const double lateness = now - *waitingSince_ - context_->interval;
    if (lateness < 0)
        return;
    if (lateness <= longestGap) {
        waitingSince_.reset();
        burstStarted_ = now;
        ++burstsDelivered_;
        isActive_ = true;
        elapsed_ = 0;
        return;
    }
    // The deadline passed unseen (a stall): wait a whole interval again rather than pulse late.
    waitingSince_ = now;
    endBurst();
}

void MenuBarReminderClock::acknowledge(double now)
{
    if (!std::isfinite(now) || now < 0) {
        clear();
        return;
    }
    lastTick_ = now;
    burstsDelivered_ = 0;
    endBurst();
    waitingSince_ = context_ && context_->isEligible() ? std::optional<double>(now) : std::nullopt;
}

} // namespace velmora
