/*
 * Decides what happens to the still-paused reminder without reading a clock or sending anything:
 * the caller passes in the current reminder and carries out the returned plan.
 */
#include "velmora/protection/StillPausedReminder.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// 2 minutes gives 120 s, 0.5 is raised to 60 s, and NaN gives 300 s.
double reminderDelay(double minutes)
{
    const double seconds = minutes * 60;
    return std::isfinite(seconds) ? std::max(seconds, 60.0) : 300.0;
}

} // namespace

StillPausedReminderPlan StillPausedReminder::plan(const std::optional<StillPausedReminder>& current,
                                                    const std::optional<std::string>& anchor, bool isSleeping,
                                                    double minutes, kit::Date now)
{
    const bool hadReminder = current.has_value();
    if (!anchor) {
        return {std::nullopt, hadReminder, std::nullopt};
    }
    if (current && current->anchor == *anchor) {
        // Tested before sleep, so a due reminder is kept even then; forgetting it would make the
        // same pause look new and schedule again.
        if (current->deadline <= now) {
            return {current, false, std::nullopt};
        }
        if (isSleeping) {
            return {std::nullopt, true, std::nullopt};
        }
        return {current, false, current->deadline.timeIntervalSince(now)};
    }
    if (isSleeping) {
        return {std::nullopt, hadReminder, std::nullopt};
    }
    const double delay = reminderDelay(minutes);
    return {StillPausedReminder{*anchor, now.addingTimeInterval(delay)}, hadReminder, delay};
}

} // namespace velmora
