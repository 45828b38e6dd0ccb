/*
 * Decides which species joins the world next, and when. evaluateSettlement checks the spacing and
 * the daily limit on the awake clock, then passes either the earliest due theme request or the
 * natural due time to settle. settle picks from what eligibleSpecies allows and queues the choice
 * as pending; presentPending later turns it into a visible settlement.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "tessavin/world/WorldDirector+Shared.hpp"
#include "tessavin/world/WorldDraw.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

namespace {

WorldSettlementCause causeOf(WorldLifeTheme theme)
{
    switch (theme) {
    case WorldLifeTheme::importantWork:
        return WorldSettlementCause::importantWork;
    case WorldLifeTheme::recovery:
        return WorldSettlementCause::recovery;
    case WorldLifeTheme::movement:
        return WorldSettlementCause::movement;
    case WorldLifeTheme::meditation:
        return WorldSettlementCause::meditation;
    case WorldLifeTheme::dayClosed:
        return WorldSettlementCause::dayClosed;
    }
    return WorldSettlementCause::natural;
}

} // namespace

// `a` is a grid point of the awake clock. One call makes at most one decision, with half an hour
// between successful ones.
void WorldDirector::evaluateSettlement(double a)
{
    auto& succession = state_.succession;
    if (succession.lastSettledAt && a - *succession.lastSettledAt < 1799.999999)
        return; // gap less a microsecond
    if (state_.settlementBudget.settledToday > maximumSettlementsPerDay - 1)
        return;

    auto& requests = succession.requests;
    std::optional<std::size_t> due;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!(requests[i].dueAt <= a + 0.000001))
            continue;
        // The strict comparison keeps the earlier entry in the list when two requests are due at
        // the same time.
        if (!due || requests[i].dueAt < requests[*due].dueAt)
            due = i;
    }
    if (due) {
        const WorldLifeTheme theme = requests[*due].theme;
        // The request is spent before the choice is made, so it does not return if settle finds no
        // species.
        requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(*due));
        settle(a, theme);
        return;
    }
    // A themed settlement is not overtaken by a natural one.
    if (!requests.empty())
        return;
    if (state_.nextSettlementAt <= a + 0.000001)
        settle(a, std::nullopt);
}

void WorldDirector::settle(double a, std::optional<WorldLifeTheme> theme)
{
    // The serial moves on only after a species was chosen, so a decision that found none is
    // followed by one with the same draw.
    const std::uint64_t r =
        WorldDraw::draw(state_.seed ^ WorldDraw::tag("settle") ^ (state_.settlementSerial * golden));
    const double span = settlementInterval.upperBound - settlementInterval.lowerBound;
    // Every decision restarts the natural clock, even one that finds no species.
    state_.nextSettlementAt = capped(a + settlementInterval.lowerBound + span * WorldDraw::unit(r + 1));

    // Choosing from decided and not merely visible species matters because a choice may wait in
    // the pending queue for some time.
    const std::vector<WorldSuccession::Species> eligible = eligibleSpecies(state_.decidedAssetNumbers());
    std::vector<WorldSuccession::Species> pool;
    if (theme) {
        for (const WorldSuccession::Species& species : eligible) {
            if (species.themes.count(*theme))
                pool.push_back(species);
        }
    }
    // A theme is a preference: when no eligible species carries it, the choice widens to all
    // eligible ones.
    if (pool.empty())
        pool = eligible;
    // Leaving here spends neither the daily budget nor the half-hour gap; only the natural clock
    // has moved.
    if (pool.empty())
        return;

    const WorldSuccession::Species& chosen = pool[r % pool.size()];
    state_.succession.pending.push_back(WorldPendingSettlement{
        chosen.assetNumber, a, state_.ageSeconds, theme ? causeOf(*theme) : WorldSettlementCause::natural});
    state_.settlementSerial += 1;
    state_.settlementBudget.settledToday += 1;
    // The budget stores the presentation clock and the succession the awake clock.
    // evaluateSettlement measures its gap from the second, so the two must not be swapped.
    state_.settlementBudget.lastSettledAt = state_.presentationTime;
    state_.succession.lastSettledAt = a;
}

// A species qualifies when it is not in the given set, the set is large enough, and at least one
// of its required neighbours is present, if it names some. With four species in the set, a minimum
// of five still excludes it.
std::vector<WorldSuccession::Species> WorldDirector::eligibleSpecies(const std::set<std::int64_t>& settled)
{
    std::vector<WorldSuccession::Species> result;
    for (const WorldSuccession::Species& species : WorldSuccession::species()) {
        if (settled.count(species.assetNumber))
            continue;
        if (static_cast<std::int64_t>(settled.size()) < species.minimumSettled)
            continue;
        const bool required = species.requiresAny.empty() ||
                              std::any_of(species.requiresAny.begin(), species.requiresAny.end(),
                                          [&](std::int64_t asset) { return settled.count(asset) > 0; });
        if (required)
            result.push_back(species);
    }
    return result;
}

} // namespace tessavin
