/*
 * Checks how a world director starts encounters, names them, and carries a new creature from
 * pending to shown or missed. A test founds a world from a seed, or edits a founded state and
 * adopts it, then moves presentation time forward with present and reads the outcome through
 * state(). Two numbers recur in the expectations: the first encounter falls due at 30 s, and the
 * two lanterns of a tide start 7 s apart. Doubles are compared exactly, so a change in the order
 * of draws or in rounding makes these tests fail.
 */
#include "WorldDirectorTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tessavin {
namespace {

using director_test::appLimits;
using director_test::noCues;
using director_test::present;
using director_test::refusal;
using Context = WorldEcosystemContext;
using director_test::T;

/// The first encounter of fresh worlds, worked out independently of this code from the draw rules.
struct FirstEncounter {
    std::uint64_t seed;
    Context context;
    WorldEncounterKind kind;
    // One entry per instance in start order: a single number for an orbital visitor, two for a
    // lantern tide. The size also gives the expected instance count.
    std::vector<std::int64_t> assets;
    // Shared by the instances of one encounter, whereas routeSeed and scale are compared on the
    // first instance alone.
    double residentDuration;
    std::uint64_t routeSeed;
    double scale;
    double nextEncounterAt;
};

TEST(WorldDirectorEncounters, firstEncounterOfAFreshWorld)
{
    // The two 0x1f rows differ in context. Working changes the kind, the assets and the resident
    // duration, but the route seed, scale and next encounter time stay the same, so ruling out a
    // kind must not shift those draws.
    const FirstEncounter rows[] = {
        {0x1f,
         Context::ambient,
         WorldEncounterKind::orbitalVisitor,
         {45},
         78.1002039956212,
         934729752629867340ULL,
         0.961893970568655,
         315.4130049149484},
        {0x1f,
         Context::working,
         WorldEncounterKind::lanternTide,
         {4, 4},
         945.7465864015169,
         934729752629867340ULL,
         0.961893970568655,
         315.4130049149484},
        {2,
         Context::ambient,
         WorldEncounterKind::orbitalVisitor,
         {46},
         92.60611513019566,
         11760596079643800224ULL,
         1.1950647438686395,
         480.4021491406921},
        {3,
         Context::ambient,
         WorldEncounterKind::lanternTide,
         {2, 2},
         941.53648608263,
         14719880447226264224ULL,
         0.90136842410605,
         446.85062831956014},
        {0xabc,
         Context::resting,
         WorldEncounterKind::lanternTide,
         {2, 2},
         1116.6452982926185,
         5971705006133165999ULL,
         1.034321747918531,
         457.86278678031545},
    };
    for (const FirstEncounter& row : rows) {
        SCOPED_TRACE(row.seed);
        WorldDirector director(row.seed, appLimits());
        // The clock stops at 25 s, one 5 s step short of the first due time; the next call reaches
        // exactly 30 s.
        present(director, 25, 5, row.context);
        EXPECT_TRUE(director.state().instances.empty()) << "nothing before the initial delay";
        present(director, 5, 5, row.context);
        const WorldEcosystemState& state = director.state();
        ASSERT_EQ(state.instances.size(), row.assets.size());
        for (std::size_t i = 0; i < row.assets.size(); ++i) {
            const WorldEcosystemInstance& instance = state.instances[i];
            EXPECT_EQ(instance.scenario, row.kind);
            EXPECT_EQ(instance.assetNumber, row.assets[i]);
            // Lanterns are expected at 30 s and 37 s; an orbital visitor has one instance, which
            // starts at 30 s.
            EXPECT_EQ(instance.startsAt,
                      30 + 7 * (row.kind == WorldEncounterKind::lanternTide ? double(i) : 0.0));
            EXPECT_EQ(instance.residentDuration, row.residentDuration);
        }
        EXPECT_EQ(state.instances[0].routeSeed, row.routeSeed);
        EXPECT_EQ(state.instances[0].scale, row.scale);
        // The gap is counted from the start of this encounter. In the first row it is 315.41 - 30
        // = 285.41 s.
        EXPECT_EQ(state.nextEncounterAt, row.nextEncounterAt);
        EXPECT_EQ(state.encounterSerial, 1u);
        EXPECT_EQ(state.introductionBudget->pendingAssetNumber, row.assets[0])
            << "the new creature waits to be shown";
        EXPECT_EQ(state.introductionBudget->pendingEncounterID, state.instances[0].encounterID);
        EXPECT_EQ(state.lastEncounterAt.at(row.kind), 30);
        // The kind that just ran rests for 1800 s from its start: 30 + 1800 = 1830.
        EXPECT_EQ(state.cooldownUntil.at(row.kind), 1830);
    }
}

TEST(WorldDirectorEncounters, namesFollowSeedSerialAndKind)
{
    WorldEcosystemState state = WorldDirector::founded(0x1f, appLimits());
    // The id uses the serial as it stood before the encounter, so 3 appears in the names and the
    // counter then reads 4. The seed is written in hexadecimal, 0x1f as 1f.
    state.encounterSerial = 3;
    // With lanterns 2 and 4 both known, the tide has nothing new to introduce, which is why no
    // pending mark is expected below.
    state.discoveries = {WorldDiscoveryFact{2, "x", 0, 0, 1}, WorldDiscoveryFact{4, "y", 0, 0, 1}};
    WorldDirector director = director_test::adopt(state);
    present(director, 30, 5, Context::working); // no orbital visitor while working
    const auto& instances = director.state().instances;
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0].encounterID, "world-1f-3-lanternTide");
    EXPECT_EQ(instances[0].id, "world-1f-3-lanternTide-0");
    EXPECT_EQ(instances[1].id, "world-1f-3-lanternTide-1");
    EXPECT_EQ(instances[1].startsAt - instances[0].startsAt, 7);
    EXPECT_EQ((std::vector<std::int64_t>{instances[0].assetNumber, instances[1].assetNumber}),
              (std::vector<std::int64_t>{2, 4}))
        << "everything known: the two known lanterns";
    EXPECT_EQ(director.state().encounterSerial, 4u);
    EXPECT_FALSE(director.state().introductionBudget->pendingAssetNumber);
}

TEST(WorldDirectorEncounters, noOrbitalVisitorDuringWork)
{
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        WorldDirector director(seed, appLimits());
        present(director, 4000, 5, Context::working);
        // Without this check, a world that never began an encounter would pass the loop below.
        EXPECT_GT(director.state().encounterSerial, 0u);
        for (const auto& instance : director.state().instances) {
            EXPECT_NE(instance.scenario, WorldEncounterKind::orbitalVisitor) << seed;
        }
        // The instance list shows what is present at 4000 s, and earlier visitors may have left it
        // by then. The last-encounter map still remembers them, so it covers the whole run.
        EXPECT_FALSE(director.state().lastEncounterAt.count(WorldEncounterKind::orbitalVisitor)) << seed;
    }
}

TEST(WorldDirectorEncounters, zeroLimitsMeanNoEncounter)
{
    // One of the first two limits is zero in each case, and either one alone must be enough to
    // stop encounters.
    for (const WorldDirectorLimits& limits :
         {WorldDirectorLimits(0, 3, 30, 240, 480), WorldDirectorLimits(36, 0, 30, 240, 480)}) {
        WorldDirector director(9, limits);
        present(director, 3000);
        EXPECT_TRUE(director.state().instances.empty());
        EXPECT_EQ(director.state().encounterSerial, 0u);
        EXPECT_EQ(director.state().nextEncounterAt, 30) << "the clock stays due";
    }
}

TEST(WorldDirectorEncounters, aLanternTideNeedsTwoFreePlaces)
{
    WorldEcosystemState state =
        WorldDirector::founded(3, appLimits()); // seed 3 would begin with a lantern tide
    // The tick number has to match the clock, 25 / 5 = 5, so that the next 5 s bring the tick at
    // 30 s on which the encounter is due.
    state.ageSeconds = state.presentationTime = 25;
    state.lastLogicTick = 5;
    // 35 of the 36 places are filled. A tide would need 37 in total, so the director has to choose
    // a kind that fits into the one free place.
    for (int i = 0; i < 35; ++i) {
        WorldEcosystemInstance accent;
        accent.id = "w-" + std::to_string(i);
        accent.encounterID = "w";
        accent.scenario = WorldEncounterKind::windowWind;
        accent.assetNumber = 32;
        accent.habitat = WorldHabitat::land;
        accent.startsAt = 20;
        // Each accent runs from 20 s to 320 s, so none of them ends and frees a place before the
        // encounter at 30 s.
        accent.arrivalDuration = accent.residentDuration = accent.departureDuration = 100;
        accent.strength = 1;
        state.instances.push_back(accent);
    }
    WorldDirector director = director_test::adopt(state);
    present(director, 5);
    ASSERT_EQ(director.state().instances.size(), 36u);
    EXPECT_EQ(director.state().instances.back().scenario, WorldEncounterKind::orbitalVisitor);
}

TEST(WorldDirectorIntroductions, aMissedLanternIsReleasedWhenItsLastLanternEnds)
{
    // Lantern 4 is new and pending; its sibling shows the known lantern 2 and ends 7 s later. The
    // pending mark must go with the last lantern that shows 4, or the document stops loading.
    WorldEcosystemState state = WorldDirector::founded(0x1f, appLimits());
    state.discoveries = {WorldDiscoveryFact{2, "old-0", 0, 0, 1}};
    // This lies far beyond the 5000 s bound of the loop below, so the visitor cannot take the
    // place of the tide under test.
    state.cooldownUntil[WorldEncounterKind::orbitalVisitor] = 100000;
    WorldDirector director = director_test::adopt(state);
    present(director, 30);
    // Taken as a copy, because the loop below needs the sibling's id after the live list has
    // changed.
    const auto instances = director.state().instances;
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_EQ(instances[0].assetNumber, 4);
    ASSERT_EQ(instances[1].assetNumber, 2);
    EXPECT_EQ(director.state().introductionBudget->pendingAssetNumber, 4);

    bool sawSiblingAlone = false;
    // The sibling outlives lantern 4 by 7 s and the loop moves in 5 s steps, so at least one step
    // lands while the sibling is alone. The state must be loadable after each step, not just at
    // the end.
    while (!director.state().instances.empty() || !sawSiblingAlone) {
        present(director, 5);
        ASSERT_EQ(refusal(director.state()), std::nullopt)
            << "at presentation time " << director.state().presentationTime;
        const auto& now = director.state().instances;
        if (now.size() == 1 && now[0].id == instances[1].id) {
            sawSiblingAlone = true;
            EXPECT_FALSE(director.state().introductionBudget->pendingAssetNumber);
            EXPECT_FALSE(director.state().introductionBudget->pendingEncounterID);
        }
        ASSERT_LT(director.state().presentationTime, 5000);
    }
    EXPECT_TRUE(sawSiblingAlone);
    EXPECT_EQ(director.state().introductionBudget->presentedToday, 0)
        << "a missed introduction is not counted";
}

TEST(WorldDirectorIntroductions, aReleasedIntroductionOpensAgainAtOnce)
{
    WorldDirector director(0x1f, appLimits()); // begins with orbital visitor 45
    present(director, 30);
    // Copied into a string because the instance is gone by the time the two ids are compared.
    const std::string first = director.state().instances.at(0).encounterID;
    while (!director.state().instances.empty())
        present(director, 5);
    EXPECT_FALSE(director.state().introductionBudget->pendingAssetNumber);
    present(director, 1000);
    // Bound after the last advance, so the reference shows the budget as it stands at the end.
    const auto& budget = *director.state().introductionBudget;
    ASSERT_TRUE(budget.pendingEncounterID);
    EXPECT_NE(*budget.pendingEncounterID, first);
}

TEST(WorldDirectorIntroductions, markPresentedCompletesOnlyThePendingCreature)
{
    WorldEcosystemState state = WorldDirector::founded(3, appLimits()); // begins with lanterns 2 and 2
    state.introductionBudget->dayKey = "2026-09-20";
    WorldDirector director = director_test::adopt(state);
    present(director, 30);
    const std::string first = director.state().instances.at(0).id;
    const std::string sibling = director.state().instances.at(1).id;
    // Kept as a copy so that the instance can be put back into a state whose clock has passed its
    // end.
    const WorldEcosystemInstance shown = director.state().instances.at(0);

    EXPECT_FALSE(director.markPresented(sibling, true, true)) << "the sibling has not started yet";
    // Both flags must be true for a creature to count as shown. These refusals must also leave the
    // pending mark in place, or the accepted call below would fail.
    EXPECT_FALSE(director.markPresented(first, false, true));
    EXPECT_FALSE(director.markPresented(first, true, false));
    EXPECT_FALSE(director.markPresented("no-such-instance", true, true));
    present(director, 5);
    EXPECT_TRUE(director.markPresented(first, true, true));
    EXPECT_FALSE(director.markPresented(first, true, true));
    EXPECT_FALSE(director.markPresented(sibling, true, true)) << "lantern 2 is known now";

    const WorldEcosystemState& after = director.state();
    ASSERT_EQ(after.discoveries.size(), 1u);
    // Both times in the fact are 35, the moment of the accepted call, and not 30, when the lantern
    // started.
    EXPECT_EQ(after.discoveries[0], (WorldDiscoveryFact{2, first, 35, 35, 1}));
    EXPECT_EQ(after.introductionBudget->presentedToday, 1);
    EXPECT_EQ(after.introductionBudget->lastPresentedAt, 35);
    EXPECT_EQ(after.introductionBudget->dayKey, "2026-09-20");
    EXPECT_FALSE(after.introductionBudget->pendingAssetNumber);

    while (!director.state().instances.empty())
        present(director, 5);
    WorldEcosystemState ended = director.state();
    ended.instances.push_back(shown);
    WorldDirector late = director_test::adopt(ended);
    EXPECT_FALSE(late.markPresented(first, true, true)) << "an ended instance is not shown";
}

TEST(WorldDirectorIntroductions, samplesAreTheLiveInstances)
{
    WorldDirector director(3, appLimits());
    present(director, 35);
    const auto samples = director.samples();
    ASSERT_EQ(samples.size(), 1u) << "the second lantern starts at 37 s";
    // The sample is taken at the current presentation time, so sampling the stored instance at 35
    // must give an equal value.
    EXPECT_EQ(samples[0], director.state().instances[0].sample(35));
}

TEST(WorldDirectorEncounters, aWorldAtTheTimeCeilingStillWritesALoadableDocument)
{
    WorldEcosystemState state = WorldDirector::founded(3, appLimits());
    // The three clocks are moved together to stay consistent: the tick number is the presentation
    // time divided by 5.
    state.ageSeconds = state.presentationTime = T - 10;
    state.lastLogicTick = static_cast<std::int64_t>((T - 10) / 5);
    state.nextEncounterAt = T - 10;
    state.nextVolcanoAt = T;
    WorldDirector director = director_test::adopt(state);
    // Asks for 30 s when 10 s are left, so the clock must stop at T. The working context rules out
    // the orbital visitor, and the tide's second lantern is the one that would cross the ceiling.
    present(director, 30, 5, Context::working);
    ASSERT_EQ(director.state().instances.size(), 2u);
    EXPECT_EQ(director.state().presentationTime, T);
    // The first tick after T - 10 is at T - 5, and 7 s later would be T + 2, so the second start
    // is held at T.
    EXPECT_EQ(director.state().instances[1].startsAt, T);
    EXPECT_EQ(refusal(director.state()), std::nullopt);
}

TEST(WorldDirectorEncounters, replaysToTheLastBit)
{
    // Mixes long and short steps, gaps off screen and context changes, all computed from i.
    // Nothing random or clock based may enter here, since both runs must receive identical input.
    auto run = [] {
        WorldDirector director(0xfeedface, appLimits());
        for (int i = 0; i < 4000; ++i) {
            // The context changes after each 700 calls and comes round again after 2100.
            const auto context = static_cast<Context>(i / 700 % 3);
            director.advance(
                i % 97 == 0 ? 45 : 0.5 + (i % 7) * 0.75, i % 211 != 0, true, false, context,
                {WorldLifeCue{"cue-" + std::to_string(i / 300), WorldLifeTheme::meditation, "2026-09-20"}},
                "2026-09-20", true);
            // The loop walks the director's own list, so it relies on markPresented neither adding
            // nor removing instances.
            for (const auto& instance : director.state().instances)
                (void)director.markPresented(instance.id, true, true);
        }
        return director;
    };
    const WorldDirector a = run();
    const WorldDirector b = run();
    EXPECT_EQ(director_test::text(a.state()), director_test::text(b.state()));
    // Two runs in which nothing happened would also match, so these checks demand real encounters
    // and discoveries.
    EXPECT_GT(a.state().encounterSerial, 3u);
    EXPECT_FALSE(a.state().discoveries.empty());
}

} // namespace
} // namespace tessavin
