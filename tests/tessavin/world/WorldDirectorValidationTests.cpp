/*
 * Checks which stored documents a director can be built over and what it makes of older ones. Most
 * tests start from one busy but sound world, alter it, and ask refusal for the error or read the
 * state of the director built from it. The constructor looks at the versions first, then refuses
 * unsound values rather than repairing them. Documents without settlements or without an
 * introduction budget are the exception: they are completed, and the result must itself load
 * again.
 */
#include "WorldDirectorTestSupport.hpp"
#include "WorldTestNumbers.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace tessavin {
namespace {

using director_test::appLimits;
using director_test::refusal;

using director_test::T;
using world_test::nan;

// The durations, offset, scale and strength lie inside the accepted ranges, so an instance from
// here is sound until a test changes one of them. The caller picks what the checks relate to other
// parts of the document: id, encounter, asset and start.
WorldEcosystemInstance instance(std::string id, std::string encounter, std::int64_t asset, double startsAt,
                                WorldEncounterKind kind = WorldEncounterKind::lanternTide)
{
    WorldEcosystemInstance i;
    i.id = std::move(id);
    i.encounterID = std::move(encounter);
    i.scenario = kind;
    i.assetNumber = asset;
    i.startsAt = startsAt;
    i.arrivalDuration = 20;
    i.residentDuration = 900;
    i.departureDuration = 25;
    i.animationOffset = 10;
    i.scale = 1;
    i.strength = 0.9;
    return i;
}

/// A sound world with some of everything: instances, a pending introduction, discoveries, cues,
/// requests, a pending settlement and an eruption.
WorldEcosystemState busy()
{
    // The values depend on one another. Presentation time 5000 and awake time 15000 stay within
    // age 20000, and tick 1000 is 5000 / 5. Changing a clock here means checking every time below
    // that is measured against it.
    WorldEcosystemState state = WorldDirector::founded(0xabc, appLimits());
    state.ageSeconds = 20000;
    state.presentationTime = 5000;
    state.lastLogicTick = 1000;
    state.succession.awakeTime = 15000;
    // Three instances in two encounters: enough for a limit of two instances or of one encounter
    // to be exceeded by the rows below. The first two share an encounter but show different
    // assets, which the pending introduction relies on.
    state.instances = {instance("e-0", "e", 4, 4900), instance("e-1", "e", 2, 4907),
                       instance("o-0", "o", 45, 4950, WorldEncounterKind::orbitalVisitor)};
    state.discoveries = {WorldDiscoveryFact{2, "x-0", 3000, 15000, 1}};
    state.introductionBudget->presentedToday = 1;
    state.introductionBudget->dayKey = "2026-09-20";
    // The pending pair must match a present instance, here e-0, and its asset must not be
    // discovered yet. Asset 2, shown by e-1, is discovered, so it could not stand in for asset 4.
    state.introductionBudget->pendingAssetNumber = 4;
    state.introductionBudget->pendingEncounterID = "e";
    state.consumedCueIDs = {"round:A", "rest:B"};
    // 5000 + 1800, the full length of an influence taken now.
    state.themeInfluences[WorldLifeTheme::recovery] = WorldThemeInfluence{"2026-09-20", 6800};
    state.cooldownUntil[WorldEncounterKind::lanternTide] = 6700;
    state.lastEncounterAt[WorldEncounterKind::lanternTide] = 4900;
    // 15000 + 600: due times of requests run on awake time, not on presentation time.
    state.succession.requests = {WorldSettlementRequest{WorldLifeTheme::recovery, "2026-09-20", 15600}};
    // Decided at 14000, within awake time 15000, and for an asset that is not settled yet. The
    // last decision below carries the same time.
    state.succession.pending = {WorldPendingSettlement{3, 14000, 19000, WorldSettlementCause::natural}};
    state.succession.lastSettledAt = 14000;
    state.settlementBudget = WorldSettlementBudget{"2026-09-20", 1, 4800};
    state.volcano = WorldVolcanoEvent{"volcano-abc-0", 4990};
    state.volcanoSerial = 1;
    return state;
}

// Comparing whole states shows that construction neither normalises nor fills in anything when a
// document is sound. It also gives the tables below their footing: busy() is accepted, so a
// refusal there comes from the one change made.
TEST(WorldDirectorConstruction, soundDocumentsAreTakenUnchanged)
{
    const WorldEcosystemState fresh = WorldDirector::founded(7, appLimits());
    ASSERT_EQ(refusal(fresh), std::nullopt);
    EXPECT_EQ(WorldDirector(fresh).state(), fresh);
    ASSERT_EQ(refusal(busy()), std::nullopt);
    EXPECT_EQ(WorldDirector(busy()).state(), busy());
    EXPECT_EQ(WorldDirector(7, appLimits()).state(), fresh);
}

TEST(WorldDirectorConstruction, anotherVersionIsUnsupportedWhateverElseIsWrong)
{
    WorldEcosystemState state = busy();
    // The NaN age and the empty cue id would each give invalidState. They stay in place through
    // both checks, which shows that the versions are judged before anything else is read.
    state.ageSeconds = nan;
    state.consumedCueIDs.push_back("");
    state.schemaVersion = 2;
    EXPECT_EQ(refusal(state), WorldDirectorError::unsupportedVersion);
    state.schemaVersion = 1;
    state.ruleVersion = 0;
    EXPECT_EQ(refusal(state), WorldDirectorError::unsupportedVersion);

    // The cast matters: without it, WorldDirector(state); would declare a new variable called
    // state instead of building a director from the document. Catching the standard base class
    // checks that callers who know no more than that still get the error's name as text.
    try {
        (void)WorldDirector(state);
        FAIL() << "accepted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "unsupportedVersion");
    }
}

// One way to damage the busy world. The name is printed when a row fails, as the function itself
// says nothing about which row it was.
struct Corruption {
    const char* name;
    std::function<void(WorldEcosystemState&)> apply;
};

TEST(WorldDirectorConstruction, everyUnsoundFieldIsRefusedNotRepaired)
{
    // Builds a change that replaces the limits. asStored puts the numbers in as they are, so
    // values outside the ranges reach the check. The inner function copies its arguments, because
    // it runs after this call has returned.
    const auto limits = [](std::int64_t i, std::int64_t e, double d, double lo, double hi) {
        return [=](WorldEcosystemState& s) { s.limits = WorldDirectorLimits::asStored(i, e, d, lo, hi); };
    };
    // Many rows sit just past a boundary, such as tick 1001 against 1000, so they pin the limit as
    // well as the refusal. They lean on the exact contents of busy(): indexes, ids and assets. A
    // change there can make a row fail for another reason than its name gives, or not at all.
    const Corruption rows[] = {
        {"instances above 36", limits(37, 3, 30, 240, 480)},
        {"encounters above 3", limits(36, 4, 30, 240, 480)},
        {"initial delay the clamp would raise", limits(36, 3, 4, 240, 480)},
        {"minimum interval NaN", limits(36, 3, 30, nan, 480)},
        {"maximum below minimum", limits(36, 3, 30, 300, 299)},
        {"maximum above 7200", limits(36, 3, 30, 240, 7201)},
        {"age negative", [](auto& s) { s.ageSeconds = -1; }},
        {"age above the ceiling", [](auto& s) { s.ageSeconds = T * 2; }},
        {"presentation ahead of age", [](auto& s) { s.presentationTime = s.ageSeconds + 0.001; }},
        {"next encounter NaN", [](auto& s) { s.nextEncounterAt = nan; }},
        {"logic tick ahead", [](auto& s) { s.lastLogicTick = 1001; }},
        {"logic tick negative", [](auto& s) { s.lastLogicTick = -1; }},
        {"too many instances", [](auto& s) { s.limits = WorldDirectorLimits::asStored(2, 3, 30, 240, 480); }},
        {"too many encounters",
         [](auto& s) { s.limits = WorldDirectorLimits::asStored(36, 1, 30, 240, 480); }},
        {"duplicate instance id", [](auto& s) { s.instances[1].id = "e-0"; }},
        {"instance asset not shown by encounters", [](auto& s) { s.instances[2].assetNumber = 1; }},
        {"empty encounter id", [](auto& s) { s.instances[2].encounterID = ""; }},
        {"instance id of 101 characters", [](auto& s) { s.instances[2].id = std::string(101, 'x'); }},
        {"arrival under a second", [](auto& s) { s.instances[0].arrivalDuration = 0.5; }},
        {"resident above an hour", [](auto& s) { s.instances[0].residentDuration = 3601; }},
        {"animation offset above 120", [](auto& s) { s.instances[0].animationOffset = 121; }},
        {"scale below 0.5", [](auto& s) { s.instances[0].scale = 0.4; }},
        {"strength above 1", [](auto& s) { s.instances[0].strength = 1.01; }},
        {"start after the ceiling", [](auto& s) { s.instances[2].startsAt = T + 1; }},
        {"duplicate discovery", [](auto& s) { s.discoveries.push_back(s.discoveries[0]); }},
        {"discovery of a settler", [](auto& s) { s.discoveries[0].assetNumber = 1; }},
        {"discovery after presentation time", [](auto& s) { s.discoveries[0].firstPresentedAt = 5000.001; }},
        {"discovery of rule 2", [](auto& s) { s.discoveries[0].ruleVersion = 2; }},
        {"cooldown negative", [](auto& s) { s.cooldownUntil[WorldEncounterKind::windowWind] = -1; }},
        {"last encounter NaN", [](auto& s) { s.lastEncounterAt[WorldEncounterKind::orbitalVisitor] = nan; }},
        {"duplicate cue id", [](auto& s) { s.consumedCueIDs.push_back("rest:B"); }},
        {"empty cue id", [](auto& s) { s.consumedCueIDs.push_back(""); }},
        {"cue id of 129 characters", [](auto& s) { s.consumedCueIDs.push_back(std::string(129, 'c')); }},
        {"129 cue ids",
         [](auto& s) {
             // Two ids are already stored, so 127 more make 129, one above the limit.
             for (int i = 0; i < 127; ++i)
                 s.consumedCueIDs.push_back("c" + std::to_string(i));
         }},
        {"influence day invalid",
         [](auto& s) { s.themeInfluences[WorldLifeTheme::recovery].dayKey = "2026-02-30"; }},
        {"introduction day invalid", [](auto& s) { s.introductionBudget->dayKey = "today"; }},
        {"three introductions", [](auto& s) { s.introductionBudget->presentedToday = 3; }},
        {"pending on a full day", [](auto& s) { s.introductionBudget->presentedToday = 2; }},
        {"pending asset without encounter",
         [](auto& s) { s.introductionBudget->pendingEncounterID.reset(); }},
        {"pending a window accent",
         [](auto& s) {
             // The instance changes along with the budget, so the pending pair still matches
             // something present and the asset itself is what gets refused.
             s.instances[0].assetNumber = 32;
             s.introductionBudget->pendingAssetNumber = 32;
         }},
        {"pending an asset already discovered",
         [](auto& s) {
             // The two assets trade places, so asset 2 is still shown by e-0 in the pending
             // encounter. What remains wrong is that it has been discovered.
             s.introductionBudget->pendingAssetNumber = 2;
             s.instances[0].assetNumber = 2;
             s.instances[1].assetNumber = 4;
         }},
        {"pending with only a sibling left", [](auto& s) { s.instances.erase(s.instances.begin()); }},
        {"a founder missing", [](auto& s) { s.settlements.erase(s.settlements.begin() + 2); }},
        {"a settled visitor",
         [](auto& s) {
             s.settlements.push_back({2, 10, 10, WorldSettlementCause::natural});
         }},
        {"settled twice", [](auto& s) { s.settlements.push_back(s.settlements[0]); }},
        {"settled ahead of presentation", [](auto& s) { s.settlements[0].settledAt = 5001; }},
        {"next settlement above the ceiling", [](auto& s) { s.nextSettlementAt = T + 1; }},
        {"next volcano negative", [](auto& s) { s.nextVolcanoAt = -5; }},
        {"three settled today", [](auto& s) { s.settlementBudget.settledToday = 3; }},
        {"settlement budget day invalid", [](auto& s) { s.settlementBudget.dayKey = "2026-9-20"; }},
        {"volcano without id", [](auto& s) { s.volcano->id = ""; }},
        {"volcano ahead of presentation", [](auto& s) { s.volcano->startsAt = 5000.01; }},
        {"awake ahead of age", [](auto& s) { s.succession.awakeTime = 20000.01; }},
        {"last decision ahead of awake", [](auto& s) { s.succession.lastSettledAt = 15000.01; }},
        {"17 requests", [](auto& s) { s.succession.requests.assign(17, s.succession.requests[0]); }},
        {"request day invalid", [](auto& s) { s.succession.requests[0].dayKey = ""; }},
        {"pending settled twice", [](auto& s) { s.succession.pending.push_back(s.succession.pending[0]); }},
        {"pending already settled", [](auto& s) { s.succession.pending[0].assetNumber = 7; }},
        {"pending a visitor", [](auto& s) { s.succession.pending[0].assetNumber = 45; }},
        {"pending by founding",
         [](auto& s) { s.succession.pending[0].cause = WorldSettlementCause::founding; }},
        {"pending decided ahead of awake", [](auto& s) { s.succession.pending[0].decidedAt = 15001; }},
    };
    for (const Corruption& row : rows) {
        // Every row gets its own copy of the busy world, so damage from one row cannot cause the
        // refusal of the next.
        WorldEcosystemState state = busy();
        row.apply(state);
        EXPECT_EQ(refusal(state), WorldDirectorError::invalidState) << row.name;
    }
}

TEST(WorldDirectorConstruction, boundariesAndTolerances)
{
    WorldEcosystemState state = busy();
    state.lastLogicTick = 1000; // floor((5000 + 1e-6) / 5)
    EXPECT_EQ(refusal(state), std::nullopt);
    // The excess is 0.0001 s here, while the table above refuses 0.001 s, so the tolerance lies
    // between the two. The tick stays at 1000, which is behind and therefore allowed.
    state.presentationTime = state.ageSeconds + 0.0001;
    EXPECT_EQ(refusal(state), std::nullopt) << "a tenth of a millisecond of excess is tolerated";
    // Starting afresh keeps the tolerated excess out of the length checks. 100 and 128 characters
    // are the longest ids accepted; the table refuses 101 and 129.
    state = busy();
    state.instances[2].id = std::string(100, 'x');
    state.consumedCueIDs.push_back(std::string(128, 'c'));
    EXPECT_EQ(refusal(state), std::nullopt);
    // The longest cue id is replaced instead of adding another, then built up from characters of
    // four bytes each. A check that counted bytes would see 512 and refuse it.
    state.consumedCueIDs.back() = "";
    for (int i = 0; i < 128; ++i)
        state.consumedCueIDs.back() += "\xF0\x9F\x8C\x8A"; // 128 waves, 512 bytes
    EXPECT_EQ(refusal(state), std::nullopt) << "lengths count characters, not bytes";
}

TEST(WorldDirectorConstruction, validDay)
{
    // The years cover the leap rule: 2000 divides by 400 and has a 29 February, 1900 divides by
    // 100 alone and has none. "+024-01-05" has the right length and would pass a number parser
    // that accepts signs, and the wide digits are not ASCII, so both call for a check of every
    // character.
    const std::pair<const char*, bool> rows[] = {
        {"2024-02-29", true},  {"2023-02-29", false},     {"1900-02-29", false},
        {"2000-02-29", true},  {"0000-01-01", false},     {"2024-1-05", false},
        {"2024-04-31", false}, {"2024-04-30", true},      {"2024-12-31", true},
        {"2024-13-01", false}, {"2024-00-10", false},     {"2024-01-00", false},
        {"2024/01/05", false}, {" 2024-01-05", false},    {"2024-01-05 ", false},
        {"+024-01-05", false}, {"９０２４-01-05", false}, {"", false},
    };
    for (const auto& [key, expected] : rows)
        EXPECT_EQ(WorldDirector::validDay(key), expected) << key;
}

TEST(WorldDirectorConstruction, worldBeforeTheSuccessionIsMigratedAndFounded)
{
    WorldEcosystemState state = busy();
    // An empty settlement list marks a world that was never founded. Together with the missing
    // budget, this one document goes through both repairs.
    state.settlements.clear();
    state.introductionBudget.reset();
    // Unlike busy(), awake time is now 12000, behind the stored last decision at 14000. A settled
    // world would be refused for that. Here it is accepted, and the reload check further down
    // shows that founding leaves no such value behind.
    state.succession.awakeTime = 12000;
    // Junk in the fields founding rewrites is no reason to refuse.
    state.nextSettlementAt = -1;
    // The visitor asset, the NaN time and the founding cause would each be refused in a settled
    // world.
    state.succession.pending.push_back({45, nan, 0, WorldSettlementCause::founding});

    const WorldDirector director(state);
    const WorldEcosystemState& after = director.state();
    // The five founders are stamped with the clocks at the moment of loading, presentation time
    // 5000 and age 20000, not with zero as in a new world.
    ASSERT_EQ(after.settlements.size(), 5u);
    for (const WorldSettlement& settlement : after.settlements) {
        EXPECT_EQ(settlement.settledAt, 5000);
        EXPECT_EQ(settlement.worldAgeAtSettlement, 20000);
        EXPECT_EQ(settlement.cause, WorldSettlementCause::founding);
    }
    EXPECT_TRUE(after.predatesSuccession());
    EXPECT_TRUE(after.succession.pending.empty());
    EXPECT_EQ(after.succession.awakeTime, 12000);
    // The first settlement falls 20 to 30 hours of awake time after founding, so between 84000 and
    // 120000. The range is counted from the kept awake clock, not from age or presentation time.
    EXPECT_GE(after.nextSettlementAt, 12000 + 72000);
    EXPECT_LE(after.nextSettlementAt, 12000 + 108000);
    ASSERT_TRUE(after.introductionBudget);
    EXPECT_EQ(refusal(after), std::nullopt) << "the repaired world loads again";

    // Building twice from the same document must give the same draw for the next settlement. A
    // source of chance outside the document would let the texts differ.
    const WorldDirector again(state);
    EXPECT_EQ(director_test::text(again.state()), director_test::text(after))
        << "founding replays to the last bit";
}

TEST(WorldDirectorConstruction, awakeClockOfAnUnfoundedWorldIsCheckedToo)
{
    // Founding keeps the stored awake clock; one that the settled checks refuse would make the founded
    // world unloadable the next time, so it is refused now.
    WorldEcosystemState state = busy();
    state.settlements.clear();
    state.succession.awakeTime = state.ageSeconds + 1;
    EXPECT_EQ(refusal(state), WorldDirectorError::invalidState);
    // The same document is used again with the other bound broken: below zero instead of above
    // age.
    state.succession.awakeTime = -1;
    EXPECT_EQ(refusal(state), WorldDirectorError::invalidState);
}

TEST(WorldDirectorMigration, twoDiscoveriesCloseTheDayAndDropUnseenVisitors)
{
    WorldEcosystemState state = busy();
    state.introductionBudget.reset();
    // With no budget stored, the count is taken from the discoveries. Two reach the daily limit,
    // and the later of 3000 and 4000 becomes the last introduction.
    state.discoveries = {WorldDiscoveryFact{2, "a", 3000, 15000, 1},
                         WorldDiscoveryFact{45, "b", 4000, 16000, 1}};
    // Assets 4 and 46 are undiscovered visitors and the day has no room for them, so their
    // instances go. The window accent needs no introduction and stays.
    state.instances = {instance("c-0", "c", 4, 4900),
                       instance("d-0", "d", 46, 4950, WorldEncounterKind::orbitalVisitor),
                       instance("w-0", "w", 32, 4960, WorldEncounterKind::windowWind)};
    const WorldEcosystemState after = WorldDirector(state).state();
    ASSERT_TRUE(after.introductionBudget);
    EXPECT_EQ(after.introductionBudget->presentedToday, 2);
    EXPECT_EQ(after.introductionBudget->lastPresentedAt, 4000);
    EXPECT_FALSE(after.introductionBudget->pendingAssetNumber);
    ASSERT_EQ(after.instances.size(), 1u);
    EXPECT_EQ(after.instances[0].id, "w-0");
}

TEST(WorldDirectorMigration, earliestUnseenVisitorBecomesPending)
{
    WorldEcosystemState state = busy();
    state.introductionBudget.reset();
    state.discoveries.clear();
    // The stored order is mixed on purpose, so taking the first entry would pick the wrong one.
    // tide-0 and tide-2 both start at 4900, and the smaller id decides for tide-0 and its asset 4.
    state.instances = {instance("late-0", "late", 46, 4950, WorldEncounterKind::orbitalVisitor),
                       instance("tide-1", "tide", 4, 4907), instance("tide-0", "tide", 4, 4900),
                       instance("tide-2", "tide", 2, 4900)};
    const WorldEcosystemState after = WorldDirector(state).state();
    EXPECT_EQ(after.introductionBudget->presentedToday, 0);
    EXPECT_FALSE(after.introductionBudget->lastPresentedAt);
    EXPECT_EQ(after.introductionBudget->pendingAssetNumber, 4) << "ties on start go by id";
    EXPECT_EQ(after.introductionBudget->pendingEncounterID, "tide");
    // Instances of the chosen asset in the chosen encounter stay, in their stored order. tide-2
    // belongs to the same encounter but shows asset 2, also undiscovered, so it goes with late-0.
    ASSERT_EQ(after.instances.size(), 2u);
    EXPECT_EQ(after.instances[0].id, "tide-1");
    EXPECT_EQ(after.instances[1].id, "tide-0");
    EXPECT_EQ(refusal(after), std::nullopt);
}

TEST(WorldDirectorMigration, creaturesThatCannotBeIntroducedAreNeverMadePending)
{
    // A stored lantern showing a window accent is no introduction; making it pending would leave a
    // budget that the next load refuses.
    WorldEcosystemState state = busy();
    state.introductionBudget.reset();
    state.discoveries.clear();
    // The odd instance starts first, at 4900, so a choice by start time alone would take it. It
    // has to be ruled out before the earliest is picked, which leaves tide-0 and asset 2.
    state.instances = {instance("odd-0", "odd", 32, 4900), instance("tide-0", "tide", 2, 4950)};
    const WorldEcosystemState after = WorldDirector(state).state();
    EXPECT_EQ(after.introductionBudget->pendingAssetNumber, 2);
    ASSERT_EQ(after.instances.size(), 2u) << "the odd instance is left alone";
    EXPECT_EQ(refusal(after), std::nullopt);
}

} // namespace
} // namespace tessavin
