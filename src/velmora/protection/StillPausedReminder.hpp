#pragma once

#include "kit/foundation/Date.hpp"

#include <optional>
#include <string>

namespace velmora {

struct StillPausedReminderPlan;

/// The "still paused" call-back for one paused stretch of one round (`anchor`: the round's id, "@", the
/// moment the pause began), due at `deadline`.
struct StillPausedReminder {
    std::string anchor;
    kit::Date deadline;

    /// The planning rule: a new pause (or the first) schedules after the interval (at least 60 s, 300 s
    /// when not finite) unless the machine sleeps; the same pause re-issues the time left to its first
    /// deadline and, once due, sends nothing more; sleep or the end of the pause withdraws.
    static StillPausedReminderPlan plan(const std::optional<StillPausedReminder>& current,
                                        const std::optional<std::string>& anchor, bool isSleeping,
                                        double minutes, kit::Date now);

    friend bool operator==(const StillPausedReminder&, const StillPausedReminder&) = default;
};

/// What one synchronisation does with the reminder (the still-paused plan).
struct StillPausedReminderPlan {
    std::optional<StillPausedReminder> reminder; ///< kept after this step
    bool withdraw = false;                       ///< withdraw the notification before scheduling
    std::optional<double> scheduleAfter;         ///< seconds; none schedules nothing

    friend bool operator==(const StillPausedReminderPlan&, const StillPausedReminderPlan&) = default;
};

} // namespace velmora
