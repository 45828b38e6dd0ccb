/*
 * Decides whether a new record looks different from the one on display, and formats the remaining
 * time. The comparison works on a copy of the shown record: differences that do not count are
 * overwritten there, and the record's own equality gives the verdict, so a field not handled here
 * counts as a change.
 */
#include "velmora/app/SnapshotPresentation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace velmora::SnapshotPresentation {
namespace {

// A hundred million minutes: far beyond any phase, still exact in 64-bit integers and printf.
constexpr double largestShownSeconds = 6'000'000'000.0;

bool sameMinute(double a, double b)
{
    // 125 and 179 both floor to minute 2, while 179 and 180 differ although only a second apart.
    return std::floor(a / 60) == std::floor(b / 60);
}

} // namespace

bool presentsSame(const tessavin::SessionSnapshot& shown, const tessavin::SessionSnapshot& next)
{
    tessavin::SessionSnapshot copy = shown;
    copy.lastUpdated = next.lastUpdated;
    // The loop below uses one index for both lists, so it needs equal sizes.
    if (copy.workSessions.empty() || copy.workSessions.size() != next.workSessions.size()) {
        return copy == next;
    }
    for (std::size_t i = 0; i < copy.workSessions.size(); ++i) {
        auto& mine = copy.workSessions[i];
        const auto& theirs = next.workSessions[i];
        // Left as it is, so the final comparison reports the difference.
        if (mine.id != theirs.id) {
            continue;
        }
        if (mine.workSeconds != theirs.workSeconds && sameMinute(mine.workSeconds, theirs.workSeconds)) {
            mine.workSeconds = theirs.workSeconds;
        }
        if (mine.restSeconds != theirs.restSeconds && sameMinute(mine.restSeconds, theirs.restSeconds)) {
            mine.restSeconds = theirs.restSeconds;
        }
    }
    return copy == next;
}

std::string remainingText(std::optional<double> remainingSeconds)
{
    if (!remainingSeconds || !std::isfinite(*remainingSeconds)) {
        return "—";
    }
    // 59.2 rounds up to 60 and shows "01:00"; -3 is raised to 0 and shows "00:00".
    const double rounded = std::clamp(std::ceil(*remainingSeconds), 0.0, largestShownSeconds);
    const auto seconds = static_cast<std::int64_t>(rounded);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

} // namespace velmora::SnapshotPresentation
