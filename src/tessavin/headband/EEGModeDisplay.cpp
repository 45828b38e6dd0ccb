/*
 * Turns the raw status of each tick into the one to show, with the help of two remembered times:
 * when the connection began and when the present signal problem began. A calm status clears the
 * second, and a status outside the connected kinds clears both and is shown at once.
 */
#include "tessavin/headband/EEGModeDisplay.hpp"

#include <cmath>

namespace tessavin {

namespace {

using Kind = EEGModeState::Kind;

bool calm(const EEGModeState& state)
{
    return state.kind == Kind::calibrating || state.kind == Kind::live || state.kind == Kind::needsBaseline;
}

bool connectedLike(const EEGModeState& state)
{
    return state.kind == Kind::signal || calm(state);
}

bool warmUpIssue(EEGSignalIssue issue)
{
    return issue == EEGSignalIssue::waitingData || issue == EEGSignalIssue::gap ||
           issue == EEGSignalIssue::settling;
}

} // namespace

EEGModeStatus EEGModeDisplay::update(const EEGModeStatus& status, double now)
{
    if (!std::isfinite(now) || !connectedLike(status.state)) {
        issueSince.reset();
        connectedSince.reset();
        shown = status;
        return shown;
    }
    if (!connectedSince) {
        connectedSince = now;
    }
    if (calm(status.state)) {
        issueSince.reset();
        shown = status;
        return shown;
    }
    EEGModeStatus problem = status;
    if (now - *connectedSince < warmUpSeconds && warmUpIssue(problem.state.issue)) {
        problem.state = EEGModeState::signal(EEGSignalIssue::settling);
    }
    if (!issueSince) {
        issueSince = now;
    }
    // A problem first seen at 10 s over a live display appears at 13 s. A clock that runs
    // backwards ends the hold early.
    if (*issueSince <= now && now - *issueSince < holdSeconds && calm(shown.state)) {
        shown.contact = status.contact;
        return shown;
    }
    shown = problem;
    return shown;
}

} // namespace tessavin
