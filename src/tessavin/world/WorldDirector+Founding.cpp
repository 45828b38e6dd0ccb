/*
 * Sets up the starting state of a world: its founding species, empty settlement queues and the
 * first due times for a settlement and an eruption. The two delays are drawn from the seed under
 * separate tags, so the same seed and starting clocks give the same schedule.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/world/WorldDirector+Shared.hpp"
#include "tessavin/world/WorldDraw.hpp"
#include "tessavin/world/WorldSuccession.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

const std::set<std::int64_t>& WorldDirector::assetNumbers()
{
    static const std::set<std::int64_t> set = {2, 4, 32, 33, 36, 45, 46, 48};
    return set;
}

// The director's assets without 32, 33 and 36, which join the world by settlement and not by an
// introduction.
const std::set<std::int64_t>& WorldDirector::introductionAssets()
{
    static const std::set<std::int64_t> set = {2, 4, 45, 46, 48};
    return set;
}

WorldEcosystemState WorldDirector::founded(std::uint64_t seed, const WorldDirectorLimits& limits)
{
    WorldEcosystemState state(seed, limits);
    found(state);
    return state;
}

// Resets settlement and volcano data in place but leaves the clocks, instances and discoveries
// alone, so the new due times build on the clocks' current values.
void WorldDirector::found(WorldEcosystemState& state)
{
    state.settlements.clear();
    for (std::int64_t asset : WorldSuccession::founders()) {
        state.settlements.push_back(
            WorldSettlement{asset, state.presentationTime, state.ageSeconds, WorldSettlementCause::founding});
    }

    state.settlementSerial = 0;
    state.settlementBudget = WorldSettlementBudget{};
    state.succession.lastSettledAt.reset();
    state.succession.requests.clear();
    state.succession.pending.clear();

    const double settlementSpan = settlementInterval.upperBound - settlementInterval.lowerBound;
    const double u = WorldDraw::unit(state.seed ^ WorldDraw::tag("found"));
    // Settlements are timed on the awake clock, while the eruption below is timed on the
    // presentation clock. The two advance separately, so their times must not be compared.
    state.nextSettlementAt =
        capped(state.succession.awakeTime + settlementInterval.lowerBound + settlementSpan * u);

    const double volcanoSpan = firstVolcanoDelay.upperBound - firstVolcanoDelay.lowerBound;
    const double v = WorldDraw::unit(state.seed ^ WorldDraw::tag("volcano"));
    state.volcanoSerial = 0;
    state.volcano.reset();
    state.nextVolcanoAt = capped(state.presentationTime + firstVolcanoDelay.lowerBound + volcanoSpan * v);
}

} // namespace tessavin
