/*
 * Derives the island's growth from the session record. scene() gathers the echo traces once, takes
 * their count as the number of finished patches and hands the same list to growing(), which checks
 * the daily limit against it and measures the active round through progress(). stage() separately
 * turns such a fraction into plants.
 */
#include "tessavin/world/WorldGrowth.hpp"

#include "kit/foundation/Numeric.hpp"
#include "tessavin/world/WorkingAuroraInput.hpp"
#include "tessavin/world/WorldEcho.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin::WorldGrowth {

WorldGrowthScene scene(const SessionSnapshot& record)
{
    const std::vector<WorldEchoTrace> traces = WorldEcho::traces(record);
    return WorldGrowthScene(static_cast<int>(traces.size()), growing(record, traces));
}

std::optional<WorldGrowthRound> growing(const SessionSnapshot& record,
                                        const std::vector<WorldEchoTrace>& traces)
{
    if (WorkingAuroraInput::round(record) == WorkingAuroraInput::Round::none) {
        return std::nullopt;
    }
    const WorkSessionRecord* active = record.activeWorkSession();
    if (!active || active->isCompletedRound() || !WorldEcho::dayIndex(active->dayKey)) {
        return std::nullopt;
    }
    const auto today = std::count_if(traces.begin(), traces.end(), [&](const WorldEchoTrace& trace) {
        return trace.dayKey == active->dayKey;
    });
    if (today >= clustersPerDay) {
        return std::nullopt; // the day's patches are complete
    }
    // The cycle's own work length goes before the settings: 25 minutes with 750 s counted gives
    // 750 / 1500 = 0.5.
    const double declaredMinutes = record.cycleWorkMinutes.value_or(record.settings.workMinutes());
    return WorldGrowthRound(active->id, progress(active->workSeconds, declaredMinutes * 60));
}

double progress(double counted, double declared)
{
    if (!std::isfinite(counted) || !std::isfinite(declared) || declared <= 0) {
        return 0;
    }
    const double q = counted / declared;
    // Two finite numbers can still divide to infinity when the declared length is tiny; that
    // counts as 0.
    return std::isfinite(q) ? std::clamp(q, 0.0, 1.0) : 0.0;
}

WorldGrowthStage stage(double progress)
{
    const double c = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The ranges overlap: at 0.6 the flowers are full, trees and bloom still rise and one
    // butterfly is out; the second comes at 0.8.
    return {kit::smoothstep<double>(0.02, 0.92, c), kit::smoothstep<double>(0.12, 0.55, c),
            kit::smoothstep<double>(0.35, 0.95, c),
            c >= 0.8   ? 2
            : c >= 0.5 ? 1
                       : 0};
}

} // namespace tessavin::WorldGrowth
