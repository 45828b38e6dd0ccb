/*
 * Condenses a session snapshot into the round's state, counted seconds and declared seconds, or
 * returns `off` when there is no round.
 */
#include "tessavin/world/FocusLightInput.hpp"

#include <cmath>

namespace tessavin {

FocusLightInput FocusLightInput::from(const SessionSnapshot& snapshot)
{
    const WorkingAuroraInput::Round round = WorkingAuroraInput::round(snapshot);
    if (round == WorkingAuroraInput::Round::none) {
        return off;
    }
    const WorkSessionRecord* active = snapshot.activeWorkSession();
    const double counted =
        active && std::isfinite(active->workSeconds) && active->workSeconds > 0 ? active->workSeconds : 0.0;
    // The cycle's own minutes win over the setting; 25 minutes become 1500 s.
    const double declared = 60 * snapshot.cycleWorkMinutes.value_or(snapshot.settings.workMinutes());
    return {round, counted, declared};
}

} // namespace tessavin
