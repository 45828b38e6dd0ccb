/*
 * Turns optional EEG, motion and pulse input into four smoothed gains, one update at a time. An
 * update first moves the targets across the elapsed interval under the requests left by the
 * previous update, then resets those requests to neutral, and only then lets an acting stream ask
 * for something else. That order matters, because resetting first would cancel a request before it
 * had any effect. The continuity runs decide whether a stream may act, while the targets carry the
 * gains on when none does. A refused clock value takes a separate path that moves no gain.
 */
#include "tessavin/world/WorldInputRouter.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

// A gain that somehow lost its number goes back to neutral rather than reach the world.
double bounded(double value, double low, double high, double neutral)
{
    // std::clamp hands NaN back unchanged, because comparisons with it are false, so the finite
    // test is needed as well.
    return std::isfinite(value) ? std::clamp(value, low, high) : neutral;
}

} // namespace

// Splits the interval where the request expires and eases each part exponentially. From 10 to 14
// with expiry at 12.5, 2.5 s go toward the request and 1.5 s toward neutral, so a late update does
// not stretch a request.
void WorldInputRouter::Target::advance(double from, double to)
{
    const double active = std::max(std::min(expiresAt, to) - from, 0.0);
    const double rest = (to - from) - active;
    if (active > 0) {
        const double tau = desired == neutral ? returnTau : activeTau;
        current += (desired - current) * (1 - std::exp(-active / tau));
    }
    if (rest > 0) {
        current += (neutral - current) * (1 - std::exp(-rest / returnTau));
    }
}

WorldInputSnapshot WorldInputRouter::update(double at, WorldInputPolicy policy, bool enabled, bool preview,
                                            const std::optional<WorldEEGInput>& eeg,
                                            const std::optional<WorldMotionInput>& motion,
                                            const std::optional<WorldPulseInput>& pulse)
{
    if (!std::isfinite(at) || at < 0) {
        refuseClock(preview, WorldInputReason::invalidClock);
        return snapshot_;
    }
    // An equal time passes and moves nothing, since the interval is zero.
    if (lastUptime_ && at < *lastUptime_) {
        refuseClock(preview, WorldInputReason::clockRollback);
        return snapshot_;
    }
    if (lastUptime_) {
        for (Target* target : {&glow_, &motionTarget_, &audio_, &period_}) {
            target->advance(*lastUptime_, at);
        }
    }
    lastUptime_ = at;
    // A run gathered under one setting must not count under another, so a change of policy, switch
    // or preview starts the streams afresh.
    if (policy != previousPolicy_ || enabled != previousEnabled_ || preview != previousPreview_) {
        clearContinuity();
    }
    previousPolicy_ = policy;
    previousEnabled_ = enabled;
    previousPreview_ = preview;

    WorldInputSnapshot fresh;
    fresh.reason = enabled ? WorldInputReason::naturalPolicy : WorldInputReason::disabled;
    fresh.isPreview = preview;
    fresh.localGlowGain = snapshot_.localGlowGain;
    fresh.motionGain = snapshot_.motionGain;
    fresh.audioGain = snapshot_.audioGain;
    fresh.pulsePeriod = snapshot_.pulsePeriod;
    snapshot_ = fresh;
    // Without a new request in this update every gain returns toward neutral from now on.
    for (Target* target : {&glow_, &motionTarget_, &audio_, &period_}) {
        target->request(target->neutral, at);
    }

    if (enabled && policy != WorldInputPolicy::natural) {
        const bool usesEEG = policy == WorldInputPolicy::eeg || policy == WorldInputPolicy::automatic;
        const bool usesBody = policy == WorldInputPolicy::body || policy == WorldInputPolicy::automatic;
        if (usesEEG) {
            processEEG(eeg, preview);
        }
        if (usesBody) {
            processMotion(motion, preview);
            processPulse(pulse, preview);
        }
        // Measured up to the newest accepted sample, not up to `at`, so a stalled stream gains no
        // length by waiting.
        const auto runLength = [](const Continuity& c) {
            return c.lastAccepted && c.since ? std::max(*c.lastAccepted - *c.since, 0.0) : 0.0;
        };
        snapshot_.eegContinuousSeconds = runLength(eeg_);
        snapshot_.stillSeconds = runLength(motion_);

        // EEG takes precedence under the automatic policy; the body streams get their turn only
        // when it is not ready.
        if (usesEEG && snapshot_.eegReason == WorldInputReason::eegReady && eeg_.lastAccepted && eeg) {
            snapshot_.source = preview ? WorldInputSource::previewEEG : WorldInputSource::eegExperimental;
            snapshot_.reason = WorldInputReason::eegReady;
            snapshot_.origin = eeg->identity.origin;
            snapshot_.sampleEnd = eeg_.lastAccepted;
            snapshot_.validSince = eeg_.since;
            // Maps a trend of 0.5 to no change. A trend of 0.75 gives x = 0.5, hence a glow of
            // 1.06 and audio of 1.03. Expiry counts from the sample, so one accepted at 100 acts
            // until 102.5 however late this update runs.
            const double x = 2 * trend_ - 1;
            const double until = *eeg_.lastAccepted + analysisMaximumAge;
            glow_.request(1 + 0.12 * x, until);
            audio_.request(1 + 0.06 * x, until);
        } else if (usesBody) {
            applyBody(motion, pulse, preview, policy == WorldInputPolicy::automatic);
        }

        if (snapshot_.source == WorldInputSource::natural) {
            if (usesEEG) {
                snapshot_.reason = snapshot_.eegReason;
            } else {
                snapshot_.reason = snapshot_.motionReason != WorldInputReason::noData ? snapshot_.motionReason
                                                                                      : snapshot_.pulseReason;
            }
        }
    }
    publishGains();
    return snapshot_;
}

// Leaves lastUptime_ alone, so the next good time is measured from the last good one. The requests
// expire at that same moment, which makes the whole gap count as return to neutral.
void WorldInputRouter::refuseClock(bool preview, WorldInputReason reason)
{
    clearContinuity();
    WorldInputSnapshot refused;
    refused.reason = reason;
    refused.isPreview = preview;
    // The last gains stay as they were; the targets return to neutral from the last good time.
    refused.localGlowGain = snapshot_.localGlowGain;
    refused.motionGain = snapshot_.motionGain;
    refused.audioGain = snapshot_.audioGain;
    refused.pulsePeriod = snapshot_.pulsePeriod;
    snapshot_ = refused;
    const double from = lastUptime_.value_or(0);
    for (Target* target : {&glow_, &motionTarget_, &audio_, &period_}) {
        target->request(target->neutral, from);
    }
}

// Leaves the targets untouched, so losing a run lets the gains ease back instead of jumping.
void WorldInputRouter::clearContinuity()
{
    eeg_ = {};
    motion_ = {};
    pulse_ = {};
    pulseMean_.reset();
    motionWasMoving_ = false;
    trend_ = 0.5;
}

void WorldInputRouter::publishGains()
{
    snapshot_.localGlowGain = bounded(glow_.current, 0.88, 1.12, glow_.neutral);
    snapshot_.motionGain = bounded(motionTarget_.current, 0.9, 1.1, motionTarget_.neutral);
    snapshot_.audioGain = bounded(audio_.current, 0.94, 1.06, audio_.neutral);
    snapshot_.pulsePeriod = bounded(period_.current, 6, 9, period_.neutral);
}

} // namespace tessavin
