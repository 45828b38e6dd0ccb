/*
 * Drives the world forward by one time step and takes in the cues that influence it. advance moves
 * three clocks under different conditions: age with each valid step, presentation time only while
 * the world is shown in motion, and awake time only for credited waking time. Encounters and
 * eruptions run on the presentation grid, settlements on the awake grid. The budget day is updated
 * before the cues are read, because consume compares each cue's day with it.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "kit/foundation/Text.hpp"
#include "tessavin/world/WorldDirector+Shared.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

namespace {

/// The index of the five-second grid point at or just below `time` (a microsecond of slack so that a
/// clock summed from small steps still lands on the point it means).
double gridPoint(double time)
{
    // A clock at 14.9999995 gives index 3, the point at 15 seconds, where a plain floor would give
    // 2.
    return std::floor((time + 0.000001) / 5);
}

constexpr std::size_t cuesReadPerUpdate = 256;
constexpr std::size_t consumedCueCapacity = 128;
constexpr std::size_t requestCapacity = 16;
constexpr double influenceLifetime = 1800;
constexpr double longestPresentedStep = 30;
constexpr std::int64_t ticksPerUpdate = 6;

} // namespace

void WorldDirector::advance(double delta, bool visible, bool awake, bool reducedMotion,
                            WorldEcosystemContext context, const std::vector<WorldLifeCue>& cues,
                            const std::optional<std::string>& dayKey, bool awakeThroughout)
{
    // A negative or non-finite step is dropped whole, cues included, so the clocks cannot run
    // backwards or take on NaN.
    if (!std::isfinite(delta) || delta < 0)
        return;

    state_.ageSeconds = capped(state_.ageSeconds + delta);
    advanceBudgetDay(dayKey);
    consume(cues);

    if (visible && awake && !reducedMotion && delta <= longestPresentedStep) {
        state_.presentationTime = capped(state_.presentationTime + delta);
        const auto k = static_cast<std::int64_t>(gridPoint(state_.presentationTime));
        // Only the newest grid points run; a longer backlog is skipped for good.
        const std::int64_t first = std::max(k - (ticksPerUpdate - 1), state_.lastLogicTick + 1);
        for (std::int64_t j = first; j <= k; ++j)
            evaluate(static_cast<double>(j) * 5.0, context);
        state_.lastLogicTick = k;
    }

    std::optional<double> credit;
    if (delta <= maximumAwakeDelta) {
        if (awake && delta > 0)
            credit = delta;
    } else if (awakeThroughout && awake) {
        // A long gap counts only with proof that the machine never slept in it.
        credit = std::min(delta, maximumVerifiedAwakeDelta);
    }
    if (credit) {
        const double old = state_.succession.awakeTime;
        const double now = capped(old + *credit);
        state_.succession.awakeTime = now;
        if (gridPoint(now) > gridPoint(old))
            evaluateSettlement(gridPoint(now) * 5.0);
    }

    // This comes after the settlement step, so a species chosen in this call can already appear in
    // it.
    if (visible && awake) {
        if (reducedMotion)
            completeFades();
        presentPending(reducedMotion);
    }
}

// Starts the daily counts afresh when a later day arrives. A missing, invalid, equal or earlier
// key changes nothing, so a calendar set back does not hand out a second allowance.
void WorldDirector::advanceBudgetDay(const std::optional<std::string>& dayKey)
{
    if (!dayKey || !validDay(*dayKey))
        return;
    WorldSettlementBudget& settlement = state_.settlementBudget;
    if (!settlement.dayKey || *settlement.dayKey < *dayKey) {
        settlement.dayKey = *dayKey;
        settlement.settledToday = 0;
    }
    if (state_.introductionBudget) {
        WorldIntroductionBudget& introduction = *state_.introductionBudget;
        if (!introduction.dayKey || *introduction.dayKey < *dayKey) {
            introduction.dayKey = *dayKey;
            introduction.presentedToday = 0;
        }
    }
}

void WorldDirector::consume(const std::vector<WorldLifeCue>& cues)
{
    std::vector<const WorldLifeCue*> ordered;
    // The limit applies in the caller's order, before sorting; cues past it are not looked at in
    // this call.
    const std::size_t read = std::min(cues.size(), cuesReadPerUpdate);
    ordered.reserve(read);
    for (std::size_t i = 0; i < read; ++i)
        ordered.push_back(&cues[i]);
    // Sorting by day, theme and id makes the result independent of the order in which the cues
    // read here were delivered.
    std::stable_sort(ordered.begin(), ordered.end(), [](const WorldLifeCue* a, const WorldLifeCue* b) {
        if (a->dayKey != b->dayKey)
            return a->dayKey < b->dayKey;
        const std::string_view themeA = toString(a->theme);
        const std::string_view themeB = toString(b->theme);
        if (themeA != themeB)
            return themeA < themeB;
        return a->id < b->id;
    });

    for (const WorldLifeCue* cue : ordered) {
        // An id of 128 bytes or fewer cannot hold more than 128 graphemes, so the costlier count
        // runs only for longer ones.
        if (cue->id.empty() || (cue->id.size() > 128 && kit::graphemeCount(cue->id) > 128))
            continue;
        if (!validDay(cue->dayKey))
            continue;
        auto& consumed = state_.consumedCueIDs;
        if (std::find(consumed.begin(), consumed.end(), cue->id) != consumed.end())
            continue;
        // A theme influences the world at most once a day, and an older day never replaces a newer one.
        const auto influence = state_.themeInfluences.find(cue->theme);
        if (influence != state_.themeInfluences.end() && influence->second.dayKey >= cue->dayKey)
            continue;

        consumed.push_back(cue->id);
        // The newest ids stand at the end, so trimming from the front forgets the oldest first.
        if (consumed.size() > consumedCueCapacity) {
            consumed.erase(consumed.begin(),
                           consumed.end() - static_cast<std::ptrdiff_t>(consumedCueCapacity));
        }
        state_.themeInfluences[cue->theme] =
            WorldThemeInfluence{cue->dayKey, capped(state_.presentationTime + influenceLifetime)};

        const WorldSettlementBudget& budget = state_.settlementBudget;
        // A cue from before the budget's day has already set its theme influence above, but it
        // asks for no settlement.
        if (budget.dayKey && cue->dayKey < *budget.dayKey)
            continue;
        auto& requests = state_.succession.requests;
        const std::int64_t used = (budget.dayKey && *budget.dayKey == cue->dayKey ? budget.settledToday : 0) +
                                  static_cast<std::int64_t>(requests.size());
        // Settlements made on the cue's day and requests still waiting share an allowance of two.
        // One settled and one waiting give 2, so the cue adds no request; one settled and none
        // waiting give 1, and it does.
        if (used > 1)
            continue;
        requests.push_back(WorldSettlementRequest{
            cue->theme, cue->dayKey, capped(state_.succession.awakeTime + themedSettlementDelay)});
        if (requests.size() > requestCapacity) {
            requests.erase(requests.begin(), requests.end() - static_cast<std::ptrdiff_t>(requestCapacity));
        }
    }
}

// Moves arrivals still within their fade back to its full length, so they show complete under
// reduced motion. Taking the minimum leaves older settlements at their own time.
void WorldDirector::completeFades()
{
    const double cutoff = std::max(state_.presentationTime - settlementFadeSeconds, 0.0);
    for (WorldSettlement& settlement : state_.settlements)
        settlement.settledAt = std::min(settlement.settledAt, cutoff);
}

} // namespace tessavin
