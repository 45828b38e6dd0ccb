/*
 * Runs the reconnection state machine, driven by events from the caller and by repeated calls to
 * poll. Connecting, releasing and scanning wait on a deadline, waiting has a due time, and
 * streaming is judged by its last sample. A timeout or stall is only reported and does not change
 * the phase, so poll repeats it until the caller reports failed or another event.
 */
#include "tessavin/headband/MuseConnectionRecovery.hpp"

#include <cmath>

namespace tessavin {

namespace {

bool reached(const std::optional<double>& moment, double now)
{
    return moment && *moment <= now;
}

} // namespace

void MuseConnectionRecovery::forgetStreamTimes()
{
    connectedAt_.reset();
    lastSample_.reset();
    stableSince_.reset();
}

void MuseConnectionRecovery::enterConnecting(double now)
{
    phase_ = Phase::connecting;
    deadline_ = now + connectTimeout;
    due_.reset();
    forgetStreamTimes();
}

void MuseConnectionRecovery::begin(double now)
{
    attempts_ = 0;
    interruptions_ = 0;
    enterConnecting(now);
}

// Keeps the attempt count, unlike begin, so a retry still counts towards the limit.
void MuseConnectionRecovery::connecting(double now)
{
    enterConnecting(now);
}

void MuseConnectionRecovery::discoveryStarted(double now)
{
    if (phase_ != Phase::releasing) {
        return;
    }
    phase_ = Phase::scanning;
    deadline_ = now + scanTimeout;
}

void MuseConnectionRecovery::connected(double now)
{
    if (phase_ == Phase::stopped || phase_ == Phase::waiting) {
        return;
    }
    // A repeated call while streaming leaves the connection and sample times alone, so it cannot
    // postpone a stall.
    if (phase_ != Phase::streaming) {
        connectedAt_ = now;
        lastSample_.reset();
        stableSince_.reset();
        phase_ = Phase::streaming;
    }
    deadline_.reset();
    due_.reset();
}

void MuseConnectionRecovery::sample(double arrival)
{
    if (phase_ != Phase::streaming) {
        return;
    }
    // A gap of exactly 2 s keeps the run. A jump from 110 to 113 restarts it at 113, so the
    // attempts are cleared at 143 at the earliest.
    if (!stableSince_ || (lastSample_ && arrival - *lastSample_ > largestGap)) {
        stableSince_ = arrival;
    }
    lastSample_ = arrival;
    if (arrival - *stableSince_ >= stableRun) {
        attempts_ = 0;
    }
}

void MuseConnectionRecovery::failed(double now)
{
    // Ignoring failures while waiting keeps one loss that is reported twice from using up two
    // attempts.
    if (phase_ == Phase::stopped || phase_ == Phase::waiting) {
        return;
    }
    if (phase_ == Phase::streaming) {
        ++interruptions_;
    }
    forgetStreamTimes();
    deadline_.reset();
    if (attempts_ >= maximumAttempts) {
        phase_ = Phase::stopped;
        due_.reset();
        return;
    }
    ++attempts_;
    due_ = now + std::pow(2.0, attempts_);
    phase_ = Phase::waiting;
}

void MuseConnectionRecovery::stop()
{
    phase_ = Phase::stopped;
    due_.reset();
    deadline_.reset();
    forgetStreamTimes();
}

MuseConnectionRecovery::Action MuseConnectionRecovery::poll(double now)
{
    switch (phase_) {
    case Phase::stopped:
        return Action::none;
    case Phase::connecting:
    case Phase::scanning:
        return reached(deadline_, now) ? Action::timeout : Action::none;
    case Phase::streaming: {
        // Before the first sample the time runs from the connection, so a link that never delivers
        // data also stalls after 12 s.
        double reference = lastSample_.value_or(connectedAt_.value_or(now));
        return now - reference >= stallAfter ? Action::streamStalled : Action::none;
    }
    case Phase::waiting:
        if (!reached(due_, now)) {
            return Action::none;
        }
        due_.reset();
        phase_ = Phase::releasing;
        deadline_ = now + releaseTimeout;
        return Action::discover;
    case Phase::releasing:
        // Asks for discovery again on each poll until discoveryStarted moves on to scanning or the
        // 5 s have passed.
        return reached(deadline_, now) ? Action::timeout : Action::discover;
    }
    return Action::none;
}

} // namespace tessavin
