/*
 * Decides on each tick whether the aurora is visible and how long the elevated signal has lasted.
 * update() sorts the input into a full reset, a silent hold, a loss or a new window for take().
 * The tracker and the shown values are separate: a loss clears the tracker at once, while the
 * shown values may stay for the rest of the hold time.
 */
#include "tessavin/headband/EEGPresenceAurora.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

bool EEGPresenceAurora::holding(double now) const
{
    return visible && lastInterpretable && *lastInterpretable <= now &&
           now - *lastInterpretable < holdSeconds;
}

bool EEGPresenceAurora::interpretable(double now, const Input& input) const
{
    if (!kit::presentAndFinite(input.sampleEnd) || !kit::presentAndFinite(input.relativeSignal)) {
        return false;
    }
    double end = *input.sampleEnd;
    // At now = 100, window ends from 97.5 to about 100.1 pass; the small lead tolerates a sample
    // clock slightly ahead.
    if (end - earliestSampleLead > now || now - end > largestWindowStep) {
        return false;
    }
    // Equal ends are allowed because the same window may be offered on several ticks; an older one
    // is refused.
    return !tracker.lastSampleEnd || end >= *tracker.lastSampleEnd;
}

void EEGPresenceAurora::update(double now, const Input& input)
{
    if (!input.allowed || !std::isfinite(now)) {
        *this = EEGPresenceAurora();
        return;
    }
    if (input.origin && origin && *input.origin != *origin) {
        *this = EEGPresenceAurora();
    }
    bool usable = input.origin && kit::presentAndFinite(input.relativeSignal);
    // The tracker is left alone as well, so a run can continue if the next window ends within 2.5
    // s of the last one taken.
    if (!usable && holding(now)) {
        return;
    }
    if (!input.origin) {
        tracker.source = AuroraFeedbackState::Source::neutral;
        tracker.relativeSignal = 0.5;
        tracker.sustainedSeconds = 0;
        tracker.phase = AuroraFeedbackState::Phase::idle;
        lose(now, true);
        return;
    }
    // Entering work from idle starts a new run, so that no time spent idle is counted.
    if (tracker.phase != AuroraFeedbackState::Phase::work) {
        tracker.sustainedSeconds = 0;
        tracker.lastSampleEnd.reset();
        tracker.lastValidAt.reset();
        tracker.elevated = false;
        tracker.phase = AuroraFeedbackState::Phase::work;
    }
    if (!interpretable(now, input)) {
        lose(now, false);
        return;
    }
    take(now, input);
}

void EEGPresenceAurora::take(double now, const Input& input)
{
    double signal = std::clamp(*input.relativeSignal, 0.0, 1.0);
    double end = *input.sampleEnd;
    double sustained = 0;
    if (!tracker.lastSampleEnd) {
        tracker.lastSampleEnd = end;
        tracker.lastValidAt = end;
        tracker.elevated = input.elevated;
    } else if (end == *tracker.lastSampleEnd) { // the same analysis window again
        // A repeated window keeps the time reached but adds nothing; if it is no longer elevated,
        // the time falls to 0.
        if (input.elevated) {
            sustained = tracker.sustainedSeconds;
        } else {
            tracker.elevated = false;
        }
    } else {
        double step = end - *tracker.lastSampleEnd;
        // Both this window and the one before must be elevated. Elevated ends at 10, 11 and 12
        // give 0, 1 and 2 s; a next end at 15 is a step of 3 and gives 0.
        if (input.elevated && tracker.elevated && step <= largestWindowStep) {
            sustained = std::min(step + tracker.sustainedSeconds, AuroraFeedbackState::sustainedCeiling);
        }
        tracker.lastSampleEnd = end;
        tracker.lastValidAt = end;
        tracker.elevated = input.elevated;
    }
    tracker.relativeSignal = signal;
    tracker.sustainedSeconds = sustained;
    tracker.source = AuroraFeedbackState::Source::live;
    tracker.cachedSignal = signal;
    tracker.cachedDuration = sustained;
    visible = true;
    origin = input.origin;
    lastInterpretable = now;
    relativeSignal = signal;
    sustainedSeconds = sustained;
}

void EEGPresenceAurora::lose(double now, bool trackerAlreadyNeutral)
{
    tracker.source = AuroraFeedbackState::Source::neutral;
    if (!trackerAlreadyNeutral) {
        tracker.relativeSignal = 0.5;
        tracker.sustainedSeconds = 0;
    }
    tracker.lastSampleEnd.reset();
    tracker.lastValidAt.reset();
    tracker.elevated = false;
    tracker.cachedSignal = 0.5;
    tracker.cachedDuration = 0;
    // lastInterpretable must survive until the hold is over, because holding() measures from it.
    if (holding(now)) {
        return;
    }
    visible = false;
    origin.reset();
    relativeSignal = 0.5;
    sustainedSeconds = 0;
    lastInterpretable.reset();
}

} // namespace tessavin
