/*
 * Handles what becomes visible on the presentation clock: eruptions, first sightings of creatures
 * and the arrival of settled species. Decisions made elsewhere wait here until they can be shown,
 * a pending introduction until markPresented confirms it and a pending settlement until
 * presentPending moves it into the world. samples then gives the instances live at the current
 * time.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "tessavin/world/WorldDirector+Shared.hpp"
#include "tessavin/world/WorldDraw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessavin {

void WorldDirector::evaluateVolcano(double t, WorldEcosystemContext context)
{
    if (state_.volcano) {
        if (t - state_.volcano->startsAt >= WorldVolcanoEvent::duration) {
            state_.volcano.reset();
            // The serial already counts the eruption that ends here.
            const double u =
                WorldDraw::unit(state_.seed ^ WorldDraw::tag("erupt") ^ (state_.volcanoSerial * golden));
            const double span = volcanoInterval.upperBound - volcanoInterval.lowerBound;
            state_.nextVolcanoAt = capped(t + volcanoInterval.lowerBound + span * u);
        }
        // Also leaves after an eruption has just ended, so the next one cannot begin in the same
        // step.
        return;
    }
    // A due eruption waits while the user works.
    if (state_.nextVolcanoAt <= t + 0.000001 && context != WorldEcosystemContext::working) {
        // The id uses the serial before it is advanced: the first eruption after founding carries
        // 0 and leaves the serial at 1.
        state_.volcano =
            WorldVolcanoEvent{"volcano-" + hex(state_.seed) + "-" + std::to_string(state_.volcanoSerial), t};
        state_.volcanoSerial += 1;
    }
}

// Records a discovery when the pending creature has really been on view, and returns true only
// then. A repeated call for the same instance returns false, because the asset is discovered by
// that time.
bool WorldDirector::markPresented(const std::string& instanceID, bool visible, bool awake)
{
    if (!visible || !awake)
        return false;
    const double p = state_.presentationTime;
    const auto found =
        std::find_if(state_.instances.begin(), state_.instances.end(),
                     [&](const WorldEcosystemInstance& instance) { return instance.id == instanceID; });
    if (found == state_.instances.end())
        return false;
    const WorldEcosystemInstance& instance = *found;
    // The start belongs to the instance's time and the end does not, the same test samples uses.
    if (!(instance.startsAt <= p && p < instance.endsAt()))
        return false;
    // Window accents are settled species, never introductions.
    if (instance.scenario == WorldEncounterKind::windowWind)
        return false;
    if (isDiscovered(instance.assetNumber))
        return false;
    if (!state_.introductionBudget)
        return false;
    WorldIntroductionBudget& budget = *state_.introductionBudget;
    // Both parts must match: a sibling lantern shares the encounter id but may show another
    // creature.
    if (budget.pendingAssetNumber != instance.assetNumber ||
        budget.pendingEncounterID != instance.encounterID) {
        return false;
    }

    budget.presentedToday += 1;
    budget.lastPresentedAt = p;
    budget.pendingAssetNumber.reset();
    budget.pendingEncounterID.reset();
    state_.discoveries.push_back(
        WorldDiscoveryFact{instance.assetNumber, instance.id, p, state_.ageSeconds, state_.ruleVersion});
    // Keeps the discoveries in ascending order of asset number, whatever order they were made in.
    std::stable_sort(state_.discoveries.begin(), state_.discoveries.end(),
                     [](const WorldDiscoveryFact& a, const WorldDiscoveryFact& b) {
                         return a.assetNumber < b.assetNumber;
                     });
    return true;
}

void WorldDirector::presentPending(bool reducedMotion)
{
    auto& pending = state_.succession.pending;
    if (pending.empty())
        return;
    const double p = state_.presentationTime;

    if (reducedMotion) {
        // Arrivals are stamped a whole fade back, so they show fully arrived at once.
        const double settledAt = std::max(p - settlementFadeSeconds, 0.0);
        for (const WorldPendingSettlement& entry : pending) {
            state_.settlements.push_back(
                WorldSettlement{entry.assetNumber, settledAt, entry.worldAgeAtSettlement, entry.cause});
        }
        pending.clear();
        return;
    }

    // Only arrivals after the founding set the spacing, so the founders do not hold back the first
    // newcomer.
    std::optional<double> last;
    for (const WorldSettlement& settlement : state_.settlements) {
        if (settlement.cause == WorldSettlementCause::founding)
            continue;
        if (!last || settlement.settledAt > *last)
            last = settlement.settledAt;
    }
    // Arrivals keep three minutes apart and each call shows at most one. Three waiting species
    // therefore need at least six minutes from the first to the last.
    if (last && p - *last < 179.999999)
        return; // the spacing less a microsecond
    // A copy, because the erase below would leave a reference pointing at another entry or at
    // none.
    const WorldPendingSettlement entry = pending.front();
    pending.erase(pending.begin());
    state_.settlements.push_back(
        WorldSettlement{entry.assetNumber, p, entry.worldAgeAtSettlement, entry.cause});
}

// Instances not yet begun are skipped, such as a second lantern during the seven seconds before
// its start.
std::vector<WorldInstanceSample> WorldDirector::samples() const
{
    const double p = state_.presentationTime;
    std::vector<WorldInstanceSample> result;
    for (const WorldEcosystemInstance& instance : state_.instances) {
        if (instance.startsAt <= p && p < instance.endsAt())
            result.push_back(instance.sample(p));
    }
    return result;
}

} // namespace tessavin
