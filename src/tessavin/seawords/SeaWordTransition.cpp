/*
 * Maps a change of session phase to the sea-word moment it raises, if any. The main switch goes by
 * the phase entered and leaves work and rest to helpers that look at the phase left. No state is
 * kept, so the caller supplies the pause length and the kind of rest.
 */
#include "tessavin/seawords/SeaWordTransition.hpp"

namespace tessavin::SeaWordTransition {

namespace {

bool isWorkOrWrapUp(SessionPhase phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp;
}

std::optional<SeaWordMoment> enteringWork(SessionPhase from, std::optional<double> pausedFor)
{
    if (from != SessionPhase::paused)
        return SeaWordMoment::roundStart;
    // A pause of exactly returningPause counts as long enough; a shorter or unknown one raises
    // nothing.
    if (pausedFor && *pausedFor >= returningPause)
        return SeaWordMoment::returning;
    return std::nullopt;
}

std::optional<SeaWordMoment> enteringRest(SessionPhase from, bool standaloneRest)
{
    // The standaloneRest flag matters only here: from idle or ended the result is rest either way.
    if (isWorkOrWrapUp(from))
        return standaloneRest ? SeaWordMoment::rest : SeaWordMoment::afterRound;
    if (from == SessionPhase::idle || from == SessionPhase::ended)
        return SeaWordMoment::rest;
    return std::nullopt;
}

} // namespace

std::optional<SeaWordMoment> moment(SessionPhase from, SessionPhase to, bool standaloneRest,
                                    std::optional<double> pausedFor)
{
    if (from == to)
        return std::nullopt;
    switch (to) {
    case SessionPhase::working:
        return enteringWork(from, pausedFor);
    case SessionPhase::idle:
        // Going idle straight from working raises nothing; only wrapUp does.
        return from == SessionPhase::wrapUp ? std::optional(SeaWordMoment::afterRound) : std::nullopt;
    case SessionPhase::resting:
        return enteringRest(from, standaloneRest);
    case SessionPhase::returning:
        return from == SessionPhase::resting ? std::optional(SeaWordMoment::returning) : std::nullopt;
    case SessionPhase::ended:
        return isWorkOrWrapUp(from) ? std::optional(SeaWordMoment::afterRound) : std::nullopt;
    case SessionPhase::wrapUp:
    case SessionPhase::paused:
    case SessionPhase::resetting:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace tessavin::SeaWordTransition
