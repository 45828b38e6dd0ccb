/*
 * Decides at a point t of the presentation clock whether an encounter begins, and fills it with
 * instances. evaluate first steps the volcano and clears what has ended, then filters the kinds
 * through isEligible, picks one by weighted draw and hands it to spawn. spawn relies on isEligible
 * having held for the same state, because it indexes the known assets without checking for an
 * empty list. The draws derive from the seed and the encounter serial, so an equal state evaluated
 * at equal times makes the same choices.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "tessavin/world/WorldDirector+Shared.hpp"
#include "tessavin/world/WorldDraw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

namespace tessavin {

namespace {

// Seconds before the same kind may start again, counted from the start of its last encounter and
// not from its end.
constexpr double cooldown = 1800;

// The order matters: knownAssets and spawn keep it when they build their lists, so it decides
// which asset is known[0].
const std::vector<std::int64_t>& assetList(WorldEncounterKind kind)
{
    static const std::vector<std::int64_t> lantern = {2, 4};
    static const std::vector<std::int64_t> window = {32, 33, 36};
    static const std::vector<std::int64_t> orbital = {45, 46, 48};
    switch (kind) {
    case WorldEncounterKind::lanternTide:
        return lantern;
    case WorldEncounterKind::windowWind:
        return window;
    case WorldEncounterKind::orbitalVisitor:
        return orbital;
    }
    return lantern;
}

WorldHabitat habitat(WorldEncounterKind kind)
{
    switch (kind) {
    case WorldEncounterKind::lanternTide:
        return WorldHabitat::water;
    case WorldEncounterKind::windowWind:
        return WorldHabitat::land;
    case WorldEncounterKind::orbitalVisitor:
        return WorldHabitat::space;
    }
    return WorldHabitat::water;
}

// The kind that gains weight in evaluate while an influence of this theme has not expired.
WorldEncounterKind favouredKind(WorldLifeTheme theme)
{
    switch (theme) {
    case WorldLifeTheme::importantWork:
        return WorldEncounterKind::lanternTide;
    case WorldLifeTheme::recovery:
        return WorldEncounterKind::windowWind;
    case WorldLifeTheme::movement:
        return WorldEncounterKind::windowWind;
    case WorldLifeTheme::meditation:
        return WorldEncounterKind::orbitalVisitor;
    case WorldLifeTheme::dayClosed:
        return WorldEncounterKind::lanternTide;
    }
    return WorldEncounterKind::lanternTide;
}

} // namespace

void WorldDirector::evaluate(double t, WorldEcosystemContext context)
{
    evaluateVolcano(t, context);

    auto& instances = state_.instances;
    // Ended instances go before the checks below, since the room limits and isEligible both count
    // whatever is still in the list.
    instances.erase(
        std::remove_if(instances.begin(), instances.end(),
                       [&](const WorldEcosystemInstance& instance) { return instance.endsAt() <= t; }),
        instances.end());

    // A missed introduction is released once no instance shows the pending creature for its encounter.
    // Checking the encounter alone would keep the mark while a sibling showing another creature lives on
    // (a lantern tide's second lantern ends 7 s after the first), leaving a document that no longer loads.
    if (state_.introductionBudget && state_.introductionBudget->pendingEncounterID) {
        WorldIntroductionBudget& budget = *state_.introductionBudget;
        const bool carried =
            std::any_of(instances.begin(), instances.end(), [&](const WorldEcosystemInstance& i) {
                return i.encounterID == *budget.pendingEncounterID &&
                       (!budget.pendingAssetNumber || i.assetNumber == *budget.pendingAssetNumber);
            });
        if (!carried) {
            budget.pendingAssetNumber.reset();
            budget.pendingEncounterID.reset();
        }
    }

    // The microsecond of slack lets a due time that rounding left just above the grid point still
    // count as reached.
    if (state_.nextEncounterAt > t + 0.000001)
        return;
    // Instances of one encounter share its id, so the set counts a lantern tide once while the
    // instance limit counts both of its lanterns.
    std::set<std::string> encounters;
    for (const WorldEcosystemInstance& instance : instances)
        encounters.insert(instance.encounterID);
    if (static_cast<std::int64_t>(instances.size()) >= state_.limits.maximumInstances() ||
        static_cast<std::int64_t>(encounters.size()) >= state_.limits.maximumEncounters()) {
        return;
    }

    std::vector<WorldEncounterKind> eligible;
    for (WorldEncounterKind kind : allWorldEncounterKindCases()) {
        if (isEligible(kind, t, context))
            eligible.push_back(kind);
    }
    // The due time is left as it is here and after the room check above, so the next evaluated
    // grid point tries again.
    if (eligible.empty())
        return;

    // Kinds that have not started yet in this world go ahead of the others. Only when each
    // eligible kind has had a turn do they all compete.
    std::vector<WorldEncounterKind> candidates;
    for (WorldEncounterKind kind : eligible) {
        if (!state_.lastEncounterAt.count(kind))
            candidates.push_back(kind);
    }
    if (candidates.empty())
        candidates = eligible;

    std::vector<double> weights;
    double total = 0;
    for (WorldEncounterKind kind : candidates) {
        const auto last = state_.lastEncounterAt.find(kind);
        const double elapsed = last == state_.lastEncounterAt.end() ? 0 : t - last->second;
        // The weight climbs with the time since the kind last started, from 1 to 1.5 over an hour.
        // After 30 minutes it is 1.25, and a favouring theme lifts that to 1.5625.
        const double base = elapsed > 0 ? 1 + 0.5 * std::min(elapsed / 3600, 1.0) : 1;
        // A flag rather than a sum, so two live themes that favour the same kind raise it no more
        // than one does.
        bool favoured = false;
        for (const auto& [theme, influence] : state_.themeInfluences) {
            if (t < influence.expiresAt && favouredKind(theme) == kind)
                favoured = true;
        }
        const double weight = base * (favoured ? 1.25 : 1.0);
        weights.push_back(weight);
        total += weight;
    }

    const std::uint64_t r = WorldDraw::draw((state_.encounterSerial * golden) ^ state_.seed);
    // The top 53 bits become a fraction in [0, 1), scaled to the total weight. With weights 1.5
    // and 1 and a fraction of 0.7 the target is 1.75; taking off 1.5 leaves 0.25, taking off 1
    // goes below zero, and the second kind is chosen.
    double target = (static_cast<double>(r >> 11) * 0x1.0p-53) * total;
    // The last candidate stands in case rounding keeps the target from dropping below zero.
    WorldEncounterKind chosen = candidates.back();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        target -= weights[i];
        if (target < 0) {
            chosen = candidates[i];
            break;
        }
    }

    // r was drawn from the serial before spawn advances it. spawn reuses r with small offsets, so
    // the whole encounter follows from this one draw.
    spawn(chosen, t, r);
    state_.lastEncounterAt[chosen] = t;
    state_.cooldownUntil[chosen] = capped(t + cooldown);
    const double span = state_.limits.maximumInterval() - state_.limits.minimumInterval();
    state_.nextEncounterAt = capped(t + state_.limits.minimumInterval() + WorldDraw::unit(r + 1) * span);
}

// Tells whether spawn may run for `kind` at t. No second encounter of a kind starts while an
// instance of the first remains, and the new instances must fit beside those present.
bool WorldDirector::isEligible(WorldEncounterKind kind, double t, WorldEcosystemContext context) const
{
    const auto& instances = state_.instances;
    if (std::any_of(instances.begin(), instances.end(),
                    [&](const WorldEcosystemInstance& instance) { return instance.scenario == kind; })) {
        return false;
    }
    const auto until = state_.cooldownUntil.find(kind);
    if (until != state_.cooldownUntil.end() && !(until->second <= t))
        return false;
    // No orbital visitor interrupts work.
    if (kind == WorldEncounterKind::orbitalVisitor && context == WorldEcosystemContext::working)
        return false;

    const auto used = static_cast<std::int64_t>(instances.size());
    // Window accents come from settled species, so this kind needs neither an open introduction
    // nor a discovered asset, only at least one accent and room for the full set.
    if (kind == WorldEncounterKind::windowWind) {
        const auto accents = static_cast<std::int64_t>(windowAccents().size());
        return accents > 0 && used + accents <= state_.limits.maximumInstances();
    }
    // This gives spawn something to show. With introductions closed there is a known asset, and
    // with them open either an unseen asset exists or the whole list is known.
    return used + count(kind) <= state_.limits.maximumInstances() &&
           (introductionOpen(t) || !knownAssets(kind).empty());
}

// Whether a new creature may be introduced at t. One introduction must be finished or released
// before the next, two may be presented per budget day, and twenty minutes of presentation time
// must separate them. A state without an introduction budget introduces nothing.
bool WorldDirector::introductionOpen(double t) const
{
    if (!state_.introductionBudget)
        return false;
    const WorldIntroductionBudget& budget = *state_.introductionBudget;
    if (budget.pendingAssetNumber || budget.pendingEncounterID)
        return false;
    if (budget.presentedToday >= 2)
        return false;
    return !budget.lastPresentedAt ||
           t - *budget.lastPresentedAt >= 1199.999999; // the interval less a microsecond
}

// Adds the instances of one encounter and advances the serial. Call it only after isEligible held
// for this kind and time with the state unchanged in between.
void WorldDirector::spawn(WorldEncounterKind kind, double t, std::uint64_t r)
{
    // The id takes the serial before the increment below, which keeps encounters of one world
    // apart even when kind and time repeat.
    const std::string encounterID = "world-" + hex(state_.seed) + "-" +
                                    std::to_string(state_.encounterSerial) + "-" +
                                    std::string(toString(kind));
    state_.encounterSerial += 1;

    const std::vector<std::int64_t> known = knownAssets(kind);
    std::vector<std::int64_t> unseen;
    for (std::int64_t asset : assetList(kind)) {
        if (std::find(known.begin(), known.end(), asset) == known.end())
            unseen.push_back(asset);
    }
    const std::uint64_t d = WorldDraw::draw(r + 2);
    // introductionOpen has to be asked before the pending mark is set further down, because that
    // mark closes it.
    const bool introducing = introductionOpen(t) && !unseen.empty();

    std::vector<std::int64_t> assets;
    double u = 0;
    double w = 0;
    switch (kind) {
    case WorldEncounterKind::lanternTide:
        if (introducing) {
            const std::int64_t a = unseen[d % unseen.size()];
            // A new creature comes with the first known one, or with its own double when none is
            // known. With 2 known and 4 unseen the pair is {4, 2}; with neither known and 2 drawn
            // it is {2, 2}.
            assets = {a, known.empty() ? a : known[0]};
        } else {
            // known cannot be empty here: isEligible admits this kind with no known asset only
            // while introductions are open, and then an unseen asset exists.
            assets = {known[0], known.size() > 1 ? known[1] : known[0]};
        }
        u = WorldDraw::unit(r + 2);
        break;
    case WorldEncounterKind::windowWind:
        assets = windowAccents();
        u = WorldDraw::unit(r + 2);
        break;
    case WorldEncounterKind::orbitalVisitor: {
        const std::vector<std::int64_t>& pool = introducing ? unseen : known;
        // The same rule keeps the pool from being empty, which the remainder depends on.
        assets = {pool[d % pool.size()]};
        w = WorldDraw::unit(r + 3);
        break;
    }
    }

    // Reserves the introduction for the first undiscovered asset. markPresented later requires
    // this exact pair of asset and encounter before it records a discovery. An encounter of known
    // creatures leaves the mark untouched.
    if (kind != WorldEncounterKind::windowWind && state_.introductionBudget) {
        for (std::int64_t asset : assets) {
            if (isDiscovered(asset))
                continue;
            state_.introductionBudget->pendingAssetNumber = asset;
            state_.introductionBudget->pendingEncounterID = encounterID;
            break;
        }
    }

    for (std::size_t i = 0; i < assets.size(); ++i) {
        WorldEcosystemInstance instance;
        // Each instance has its own route seed, and its scale, animation offset and strength
        // derive from it, so two lanterns showing the same asset can still differ.
        instance.routeSeed = WorldDraw::draw(r + 47 + i);
        instance.id = encounterID + "-" + std::to_string(i);
        instance.encounterID = encounterID;
        instance.scenario = kind;
        instance.assetNumber = assets[i];
        instance.habitat = habitat(kind);
        const double v = WorldDraw::unit(instance.routeSeed + 1);
        const double visitorScale = visitorScaleBase + visitorScaleSpan * v;
        switch (kind) {
        case WorldEncounterKind::lanternTide:
            // Capped like every stored time, so a world at the ceiling still writes a document it can load.
            instance.startsAt = capped(t + 7.0 * static_cast<double>(i));
            instance.arrivalDuration = 20;
            // u is drawn once per encounter, so both lanterns stay equally long. A u of 0.5 gives
            // 1050 seconds between arrival and departure.
            instance.residentDuration = 900 + 300 * u;
            instance.departureDuration = 25;
            instance.scale = visitorScale;
            break;
        case WorldEncounterKind::windowWind:
            instance.startsAt = t;
            instance.arrivalDuration = 14;
            instance.residentDuration = 70 + 70 * u;
            instance.departureDuration = 20;
            instance.scale = 1.0;
            break;
        case WorldEncounterKind::orbitalVisitor:
            instance.startsAt = t;
            instance.arrivalDuration = 25;
            instance.residentDuration = 60 + 50 * w;
            instance.departureDuration = 25;
            instance.scale = visitorScale;
            break;
        }
        instance.animationOffset = 90 * WorldDraw::unit(instance.routeSeed);
        instance.strength = 0.8 + 0.2 * WorldDraw::unit(instance.routeSeed + 2);
        state_.instances.push_back(std::move(instance));
    }
}

// Must equal the number of assets spawn picks for the kind, since isEligible reserves room by it.
// A lantern tide counts two even when both show the same asset.
std::int64_t WorldDirector::count(WorldEncounterKind kind) const
{
    switch (kind) {
    case WorldEncounterKind::lanternTide:
        return 2;
    case WorldEncounterKind::windowWind:
        return static_cast<std::int64_t>(windowAccents().size());
    case WorldEncounterKind::orbitalVisitor:
        return 1;
    }
    return 0;
}

std::vector<std::int64_t> WorldDirector::knownAssets(WorldEncounterKind kind) const
{
    std::vector<std::int64_t> known;
    for (std::int64_t asset : assetList(kind)) {
        if (isDiscovered(asset))
            known.push_back(asset);
    }
    return known;
}

// These species count by settlement and not by discovery, so this kind bypasses knownAssets for
// its choice. The numbers repeat the window list in assetList and have to change together with it.
std::vector<std::int64_t> WorldDirector::windowAccents() const
{
    const std::set<std::int64_t> settled = state_.settledAssetNumbers();
    std::vector<std::int64_t> accents;
    for (std::int64_t asset : {32, 33, 36}) {
        if (settled.count(asset))
            accents.push_back(asset);
    }
    return accents;
}

} // namespace tessavin
