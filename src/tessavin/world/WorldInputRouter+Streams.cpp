/*
 * Judges one sample each of EEG, motion and pulse against the router's clock and turns usable body
 * signals into timed requests for the world. Each stream has a Continuity that remembers the
 * newest time seen and the start of the unbroken run; the process methods write their verdict into
 * snapshot_ as a reason. They read *lastUptime_, so it must be set before they run. applyBody()
 * works from those reasons and runs, so it has to follow processMotion() and processPulse() with
 * the same inputs.
 */
#include "tessavin/world/WorldInputRouter.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

// Why a stream's sample is refused before its time is looked at: the stream is off, names no stream, is not
// live outside a preview, or says its own values are not fit to use. Nothing when none of these holds.
std::optional<WorldInputReason> refusalOfStream(bool connected, const WorldInputIdentity& identity,
                                                bool usable, bool preview)
{
    if (!connected) {
        return WorldInputReason::disconnected;
    }
    if (identity.streamID.empty()) {
        return WorldInputReason::invalidIdentity;
    }
    if (identity.origin != WorldInputOrigin::live && !preview) {
        return WorldInputReason::previewRequired;
    }
    if (!usable) {
        return WorldInputReason::qualityUnavailable;
    }
    return std::nullopt;
}

} // namespace

void WorldInputRouter::Continuity::prepare(const WorldInputIdentity& given)
{
    if (identity == given) {
        return;
    }
    *this = Continuity{};
    identity = given;
}

// The identity and highWater stay. After this the newest sample is refused if it comes again, and
// only a later one starts a new run.
void WorldInputRouter::Continuity::forgetRun()
{
    lastAccepted.reset();
    lastObserved.reset();
    since.reset();
}

// Accepts a sample time or returns why not. Every refusal leaves the stream without a run, and
// wasNew tells the caller whether an accepted sample is a new one or a repeat.
std::optional<WorldInputReason> WorldInputRouter::Continuity::accept(std::optional<double> time, double now,
                                                                     double maximumAge,
                                                                     std::optional<double> maximumGap)
{
    wasNew = false;
    if (!time) {
        forgetRun();
        return WorldInputReason::missingTimestamp;
    }
    const double t = *time;
    if (!std::isfinite(t) || t < 0) {
        forgetRun();
        return WorldInputReason::invalidTimestamp;
    }
    if (t > now) {
        forgetRun();
        return WorldInputReason::futureTimestamp;
    }
    if (now - t > maximumAge) {
        forgetRun();
        return WorldInputReason::stale;
    }
    const double gap = maximumGap.value_or(maximumAge);
    // Too long a pause between observations breaks the run even if the sample times lie close
    // together. The sample itself is still judged below.
    if (lastObserved && now - *lastObserved > gap) {
        forgetRun();
    }
    if (highWater) {
        if (t < *highWater) {
            forgetRun();
            return WorldInputReason::outOfOrder;
        }
        if (t == *highWater) {
            // The same sample seen again keeps the run alive only if it was accepted the first time.
            if (lastAccepted && *lastAccepted == t) {
                lastObserved = now;
                return std::nullopt;
            }
            return WorldInputReason::outOfOrder;
        }
    }
    // The run goes on only while neighbouring samples are at most gap apart. With a gap of 5,
    // times 10, 12 and 14 keep since at 10, a span of 4; a next sample at 20 would move since to
    // 20.
    if (!(lastAccepted && t - *lastAccepted <= gap && since)) {
        since = t;
    }
    highWater = t;
    lastAccepted = t;
    lastObserved = now;
    wasNew = true;
    return std::nullopt;
}

void WorldInputRouter::processEEG(const std::optional<WorldEEGInput>& input, bool preview)
{
    WorldInputReason& reason = snapshot_.eegReason;
    const auto refuse = [&](WorldInputReason why) {
        eeg_.forgetRun();
        reason = why;
    };
    if (!input) {
        refuse(WorldInputReason::noData);
        return;
    }
    // This comparison must come before prepare(), which overwrites the identity. A new stream
    // starts from the middle value rather than from the trend of the last one.
    if (eeg_.identity != input->identity) {
        trend_ = 0.5;
    }
    eeg_.prepare(input->identity);
    if (const auto refused =
            refusalOfStream(input->connected, input->identity, input->feedbackUsable, preview)) {
        return refuse(*refused);
    }
    if (!kit::presentAndFinite(input->relativeTrend)) {
        return refuse(WorldInputReason::invalidValue);
    }
    // accept() drops the run itself when it refuses, so only the reason is left to store.
    if (const auto refused = eeg_.accept(input->windowEnd, *lastUptime_, analysisMaximumAge, std::nullopt)) {
        reason = *refused;
        return;
    }
    // A repeated window leaves the trend alone, even if it carries another value.
    if (eeg_.wasNew) {
        trend_ = std::clamp(*input->relativeTrend, 0.0, 1.0);
    }
    // Readiness is measured between sample times, not by the clock, so seeing the same window
    // again does not bring it closer.
    const bool ready =
        eeg_.lastAccepted && eeg_.since && *eeg_.lastAccepted - *eeg_.since >= eegRequiredSeconds;
    reason = ready ? WorldInputReason::eegReady : WorldInputReason::accumulatingEEG;
}

void WorldInputRouter::processMotion(const std::optional<WorldMotionInput>& input, bool preview)
{
    WorldInputReason& reason = snapshot_.motionReason;
    const auto refuse = [&](WorldInputReason why) {
        motion_.forgetRun();
        reason = why;
    };
    if (!input) {
        return refuse(WorldInputReason::noData);
    }
    motion_.prepare(input->identity);
    if (const auto refused = refusalOfStream(input->connected, input->identity, input->isFresh, preview)) {
        return refuse(*refused);
    }
    // Motion passes its own limit for the pause between samples; EEG and pulse pass none and use
    // their maximum age for it.
    if (const auto refused =
            motion_.accept(input->sampleEnd, *lastUptime_, motionMaximumAge, motionMaximumObservationGap)) {
        reason = *refused;
        return;
    }
    if (input->moving) {
        // Stillness counts from this sample on.
        motion_.since = motion_.lastAccepted;
        motionWasMoving_ = true;
        reason = WorldInputReason::moving;
        return;
    }
    // The first sample without movement becomes the start of stillness: moving at 20 and quiet at
    // 21 means the time counts from 21, not from 20.
    if (motionWasMoving_) {
        motion_.since = motion_.lastAccepted;
        motionWasMoving_ = false;
    }
    const bool still = motion_.lastAccepted && motion_.since &&
                       *motion_.lastAccepted - *motion_.since >= stillRequiredSeconds;
    reason = still ? WorldInputReason::still : WorldInputReason::accumulatingStillness;
}

void WorldInputRouter::processPulse(const std::optional<WorldPulseInput>& input, bool preview)
{
    WorldInputReason& reason = snapshot_.pulseReason;
    // Each refusal drops the mean, so smoothing does not resume from an old value. forget is false
    // where accept() has already dealt with the run.
    const auto refuse = [&](WorldInputReason why, bool forget) {
        if (forget) {
            pulse_.forgetRun();
        }
        pulseMean_.reset();
        reason = why;
    };
    if (!input) {
        return refuse(WorldInputReason::noData, true);
    }
    if (pulse_.identity != input->identity) {
        pulseMean_.reset();
    }
    pulse_.prepare(input->identity);
    // Both values are taken before accept() changes the run. The mean can therefore carry on over
    // a pause in observation that restarts the run, provided the sample times are close enough.
    const std::optional<double> rememberedMean = pulseMean_;
    const std::optional<double> previousAccepted = pulse_.lastAccepted;
    if (!input->connected) {
        return refuse(WorldInputReason::disconnected, true);
    }
    if (input->identity.streamID.empty()) {
        return refuse(WorldInputReason::invalidIdentity, true);
    }
    if (input->identity.origin != WorldInputOrigin::live && !preview) {
        return refuse(WorldInputReason::previewRequired, true);
    }
    if (!input->isValid) {
        return refuse(WorldInputReason::qualityUnavailable, true);
    }
    if (!kit::presentAndFinite(input->bpm) || *input->bpm <= 0) {
        return refuse(WorldInputReason::invalidValue, true);
    }
    if (const auto refused =
            pulse_.accept(input->windowEnd, *lastUptime_, analysisMaximumAge, std::nullopt)) {
        return refuse(*refused, false);
    }
    // Smoothing again here would let a single window pull the mean further on each pass.
    if (!pulse_.wasNew) {
        // The same window again: the mean stands, if there is one.
        if (rememberedMean) {
            reason = WorldInputReason::pulseReady;
        } else {
            refuse(WorldInputReason::qualityUnavailable, false);
        }
        return;
    }
    // Rates outside the range count as its nearest end, so 30 enters the mean as 45.
    double bpm = std::clamp(*input->bpm, 45.0, 150.0);
    if (rememberedMean && previousAccepted) {
        const double dt = *pulse_.lastAccepted - *previousAccepted;
        if (dt <= analysisMaximumAge) {
            // The weight of the new rate grows with the time since the last one: a mean of 60 and
            // a new rate of 80 after 10 s give 60 + 20 * 0.632, about 72.6.
            bpm = *rememberedMean + (bpm - *rememberedMean) * (1 - std::exp(-dt / 10));
        }
    }
    pulseMean_ = bpm;
    reason = WorldInputReason::pulseReady;
}

void WorldInputRouter::applyBody(const std::optional<WorldMotionInput>& motion,
                                 const std::optional<WorldPulseInput>& pulse, bool preview, bool fallback)
{
    const WorldInputReason motionReason = snapshot_.motionReason;
    // Movement is usable too: it supplies the body source, origin and times even though only
    // stillness asks for a calmer motion target.
    const bool motionUsable = motionReason == WorldInputReason::accumulatingStillness ||
                              motionReason == WorldInputReason::moving ||
                              motionReason == WorldInputReason::still;
    bool pulseUsed = snapshot_.pulseReason == WorldInputReason::pulseReady;
    // With neither signal usable the snapshot keeps what it held before the call.
    if (!motionUsable && !pulseUsed) {
        return;
    }
    // Signals of different origin are not mixed, for example a live motion stream with a replayed
    // pulse. Motion is kept and the pulse is dropped.
    if (motionUsable && pulseUsed && motion->identity.origin != pulse->identity.origin) {
        snapshot_.pulseReason = WorldInputReason::originMismatch;
        pulseUsed = false;
    }
    snapshot_.source = preview ? WorldInputSource::previewBody : WorldInputSource::body;
    snapshot_.origin = motionUsable ? motion->identity.origin : pulse->identity.origin;
    snapshot_.reason = fallback ? WorldInputReason::bodyFallback : WorldInputReason::bodyReady;

    std::optional<double> newest;
    if (motionUsable) {
        newest = motion_.lastAccepted;
    }
    if (pulseUsed && pulse_.lastAccepted) {
        newest = newest ? std::max(*newest, *pulse_.lastAccepted) : pulse_.lastAccepted;
    }
    // The sample time is the later of the two, but validSince follows motion whenever motion is
    // usable.
    snapshot_.sampleEnd = newest;
    snapshot_.validSince = motionUsable ? motion_.since : pulse_.since;

    const bool still = motionReason == WorldInputReason::still;
    if (still) {
        // The deadline hangs on the sample time, so the requests lapse half a second after the
        // last accepted motion sample unless newer ones follow.
        const double until = *motion_.lastAccepted + 0.5;
        motionTarget_.request(0.9, until);
        audio_.request(0.965, until);
        glow_.request(1.05, until);
    }
    if (pulseUsed && pulseMean_ && pulse_.lastAccepted) {
        const double until = *pulse_.lastAccepted + analysisMaximumAge;
        // Maps the mean of 45 to 150 bpm onto a period of 9 down to 6: 45 gives 9, 97.5 gives 7.5
        // and 150 gives 6.
        period_.request(9 - 3 * (*pulseMean_ - 45) / 105, until);
        // Stillness has already requested the stronger glow with its own deadline; the pulse asks
        // for its weaker one only without it.
        if (!still) {
            glow_.request(1.035, until);
        }
    }
}

} // namespace tessavin
