/*
 * Works out which still-paused reminder to keep and whether to withdraw or schedule its
 * notification, from the arguments alone. The reminder in one plan is the `current` of the next
 * call, and pauses are told apart only by the anchor text that anchorFor builds.
 */
#include "velmora/app/StillPausedReminder.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace velmora {
namespace {

std::string shortestDecimal(double value)
{
    // Fixed notation needs 309 digits for the largest double, which fits here.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer.data(), end) : std::to_string(value);
    // to_chars writes a whole 1700000000 without a point; this makes it "1700000000.0".
    if (std::isfinite(value) && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

StillPausedReminder::Plan StillPausedReminder::plan(const std::optional<StillPausedReminder>& current,
                                                    const std::optional<std::string>& anchor, bool isSleeping,
                                                    double minutes, kit::Date now)
{
    if (!anchor) {
        return {std::nullopt, current.has_value(), std::nullopt};
    }
    if (current && current->anchor == *anchor) {
        // Tested before sleep, so a due reminder survives it; keeping it marks this anchor as
        // already handled.
        if (current->deadline <= now) {
            return {current, false, std::nullopt};
        }
        if (isSleeping) {
            // With the reminder dropped, the first call after sleep finds none for this anchor and
            // starts a full new wait.
            return {std::nullopt, true, std::nullopt};
        }
        // The deadline stays fixed, so each call asks for a shorter wait.
        return {current, false, current->deadline.timeIntervalSince(now)};
    }
    if (isSleeping) {
        return {std::nullopt, current.has_value(), std::nullopt};
    }
    const double seconds = minutes * 60;
    // 0.5 minutes gives 30 seconds, raised to 60; an infinite or NaN setting gives 300.
    const double interval = std::isfinite(seconds) ? std::max(seconds, minimumInterval) : fallbackInterval;
    // Nothing to withdraw when no reminder was arranged yet.
    return {StillPausedReminder{*anchor, now.addingTimeInterval(interval)}, current.has_value(), interval};
}

std::string StillPausedReminder::anchorFor(const std::string& sessionID, kit::Date phaseEnteredAt)
{
    return sessionID + "@" + shortestDecimal(phaseEnteredAt.unixTime());
}

} // namespace velmora
