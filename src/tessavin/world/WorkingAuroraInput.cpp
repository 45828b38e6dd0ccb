/*
 * Decides what the aurora follows from three separate answers: which source the gate allows at the
 * start, whether the record shows a round, and the work seconds. `resolve` joins them, and a gate
 * that doesn't let the aurora follow feedback overrides the rest.
 */
#include "tessavin/world/WorkingAuroraInput.hpp"

namespace tessavin {
namespace {

bool working(std::optional<SessionPhase> phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp;
}

} // namespace

WorkingAuroraInput::Mode WorkingAuroraInput::modeAtStart(const WorldFeedbackGate& gate)
{
    return gate.eegFeedbackEnabled() && gate.museInUse && !gate.syntheticInput ? Mode::eeg : Mode::declared;
}

WorkingAuroraInput::Round WorkingAuroraInput::round(const SessionSnapshot& snapshot)
{
    if (working(snapshot.phase)) {
        return Round::running;
    }
    if (snapshot.phase == SessionPhase::paused) {
        return working(snapshot.previousPhase) ? Round::held : Round::none;
    }
    if (snapshot.phase == SessionPhase::resetting && snapshot.resetCheckpoint) {
        const ResetCheckpoint& checkpoint = *snapshot.resetCheckpoint;
        // A reset can begin during a pause, so the checkpoint's own previous phase is looked at as
        // well.
        if (working(checkpoint.phase) ||
            (checkpoint.phase == SessionPhase::paused && working(checkpoint.previousPhase))) {
            return Round::held;
        }
    }
    return Round::none;
}

WorkingAuroraInput WorkingAuroraInput::resolve(Mode mode, const WorldFeedbackGate& gate, Round round,
                                               double countedWorkSeconds, double declaredSeconds)
{
    if (!gate.auroraFollowsFeedback || round == Round::none) {
        return none();
    }
    if (mode == Mode::declared) {
        // A held round keeps its declared share on show, whereas an EEG round shows nothing until
        // it runs again.
        return declared(countedWorkSeconds, declaredSeconds);
    }
    return round == Round::running ? eeg() : none();
}

} // namespace tessavin
