/*
 * Gives the aurora input for a snapshot while holding the round's source and progress steady.
 * `observe` should see each snapshot before `input` is asked, since it alone sets the latch and
 * the peak; for a round it hasn't seen, `mode` and `input` work from the current gate and
 * snapshot.
 */
#include "tessavin/world/WorkingAuroraRound.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

double countedSeconds(const SessionSnapshot& snapshot)
{
    const WorkSessionRecord* active = snapshot.activeWorkSession();
    return active && std::isfinite(active->workSeconds) ? active->workSeconds : 0.0;
}

} // namespace

void WorkingAuroraRound::observe(const WorldFeedbackGate& gate, const SessionSnapshot& snapshot)
{
    // Nothing is cleared between rounds, so the old latch and peak stay until a new session ID
    // replaces them.
    if (WorkingAuroraInput::round(snapshot) == WorkingAuroraInput::Round::none || !snapshot.sessionID) {
        return;
    }
    const double counted = countedSeconds(snapshot);
    if (snapshot.sessionID == roundID) {
        peakCountedSeconds = std::max(peakCountedSeconds, counted);
        return;
    }
    // A new round: the choice is made once, here, and later changes of policy or headband don't switch it.
    roundID = snapshot.sessionID;
    latched = WorkingAuroraInput::modeAtStart(gate);
    peakCountedSeconds = counted;
}

WorkingAuroraInput::Mode WorkingAuroraRound::mode(const WorldFeedbackGate& gate,
                                                  const SessionSnapshot& snapshot) const
{
    // The presence check matters because two empty IDs would compare equal and return a latch that
    // no round has set.
    if (snapshot.sessionID && snapshot.sessionID == roundID) {
        return latched;
    }
    return WorkingAuroraInput::modeAtStart(gate);
}

WorkingAuroraInput WorkingAuroraRound::input(const WorldFeedbackGate& gate,
                                             const SessionSnapshot& snapshot) const
{
    const double declared = 60 * snapshot.cycleWorkMinutes.value_or(snapshot.settings.workMinutes());
    double counted = countedSeconds(snapshot);
    if (snapshot.sessionID && snapshot.sessionID == roundID) {
        // If 600 s were seen and the record now says 590, the input still gets 600.
        counted = std::max(counted, peakCountedSeconds);
    }
    return WorkingAuroraInput::resolve(mode(gate, snapshot), gate, WorkingAuroraInput::round(snapshot),
                                       counted, declared);
}

} // namespace tessavin
