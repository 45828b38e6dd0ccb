#pragma once

#include "kit/foundation/Date.hpp"

#include <optional>
#include <string>

namespace velmora {

/// The reminder that calls the user back to a round left paused after the machine slept or the screen
/// locked. `anchor` names one paused stretch of one round; `deadline` is when the reminder is due.
struct StillPausedReminder {
    std::string anchor;
    kit::Date deadline;

    /// What the model keeps and does after one synchronisation.
    struct Plan;

    /// The shortest wait between a pause and its reminder, in seconds.
    static constexpr double minimumInterval = 60;
    /// The wait when the user's reminder interval is not a number.
    static constexpr double fallbackInterval = 300;

    /// The planning rule: a due reminder is kept and never repeated; sleep withdraws a pending one; a
    /// new pause (another anchor) gets a fresh reminder after `minutes`, at least a minute.
    static Plan plan(const std::optional<StillPausedReminder>& current,
                     const std::optional<std::string>& anchor, bool isSleeping, double minutes,
                     kit::Date now);

    /// The anchor of a pause: the round's identifier text, "@", and the pause's start as seconds since
    /// 1970 in the shortest decimal that reads back exactly, always with a fraction (".0" for whole seconds).
    static std::string anchorFor(const std::string& sessionID, kit::Date phaseEnteredAt);

    friend bool operator==(const StillPausedReminder&, const StillPausedReminder&) = default;
};

/// What the model keeps and does after one synchronisation.
struct StillPausedReminder::Plan {
    std::optional<StillPausedReminder> reminder;
    /// Withdraw the still-paused notification before anything is scheduled.
    bool withdraw = false;
    /// Schedule it after this many seconds; none: schedule nothing.
    std::optional<double> scheduleAfter;

    friend bool operator==(const Plan&, const Plan&) = default;
};

} // namespace velmora
