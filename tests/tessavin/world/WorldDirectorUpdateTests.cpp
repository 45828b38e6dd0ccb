/*
 * Runs a director through calls of advance and checks, on the state it exposes, how far age, awake
 * time, presentation time, ticks, cues, budgets and settlement times have moved. A test starts
 * either from a fresh seeded director or from a founded document that it shapes and adopts, which
 * lets it begin mid-life without replaying the updates before. A shaped document must still pass
 * the constructor's checks, so its clocks are set together: presentation and awake time may not
 * run ahead of age. The last test drives the awake tracker alone, without a director.
 */
#include "WorldDirectorTestSupport.hpp"
#include "tessavin/world/WorldAwakeContinuity.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tessavin {
namespace {

using director_test::appLimits;
using director_test::noCues;
using Context = WorldEcosystemContext;

// The default day equals the one the budget tests store, so a cue built without a day counts for
// that day; tests about older, newer or malformed days pass their own.
WorldLifeCue cue(std::string id, WorldLifeTheme theme, std::string day = "2026-09-20")
{
    return WorldLifeCue{std::move(id), theme, std::move(day)};
}

TEST(WorldDirectorAdvance, invalidStepsChangeNothing)
{
    // NaN compares false with everything, so a plain test for a negative step would let it
    // through; the infinities would leave clocks that no later step could bring back.
    for (double delta : {std::numeric_limits<double>::quiet_NaN(), -1.0,
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}) {
        WorldDirector director(5, appLimits());
        const WorldEcosystemState before = director.state();
        // A well-formed cue and a valid day key go along with the bad step, so the comparison
        // below also proves that the whole call is dropped: no cue is consumed and no budget
        // changes its day, besides the clocks standing still.
        director.advance(delta, true, true, false, Context::ambient, {cue("a", WorldLifeTheme::recovery)},
                         "2026-09-20", true);
        EXPECT_EQ(director.state(), before) << delta;
    }
}

// Takes one director through five updates, so each expected value is a running sum over the calls
// before it. Inserting or reordering a call shifts the numbers that follow.
TEST(WorldDirectorAdvance, clocksMoveByTheirOwnRules)
{
    WorldDirector director(5, appLimits());
    // 30 s from zero: ticks at 5 … 30 s, and the first encounter comes with the one at 30 s.
    director.advance(30, true, true, false, Context::ambient, noCues, std::nullopt, false);
    EXPECT_EQ(director.state().presentationTime, 30);
    // Ticks lie on a 5 s grid of presentation time: 30 / 5 = 6.
    EXPECT_EQ(director.state().lastLogicTick, 6);
    ASSERT_FALSE(director.state().instances.empty());
    EXPECT_EQ(director.state().instances[0].startsAt, 30);

    // A step above 30 s moves age and awake time but not presentation time or ticks.
    director.advance(31, true, true, false, Context::ambient, noCues, std::nullopt, false);
    // 30 + 31 = 61 for both clocks, while presentation time keeps the 30 s of the first update. A
    // step of exactly 30 s still counted in full there.
    EXPECT_EQ(director.state().ageSeconds, 61);
    EXPECT_EQ(director.state().succession.awakeTime, 61);
    EXPECT_EQ(director.state().presentationTime, 30);
    EXPECT_EQ(director.state().lastLogicTick, 6);

    // Hidden, reduced motion or asleep: presentation time stands still.
    director.advance(10, false, true, false, Context::ambient, noCues, std::nullopt, false);
    director.advance(10, true, true, true, Context::ambient, noCues, std::nullopt, false);
    director.advance(10, true, false, false, Context::ambient, noCues, std::nullopt, false);
    EXPECT_EQ(director.state().presentationTime, 30);
    // The three 10 s steps all age the world, 61 + 30 = 91, but the last one is asleep, so awake
    // time gains two of them: 61 + 20 = 81.
    EXPECT_EQ(director.state().ageSeconds, 91);
    EXPECT_EQ(director.state().succession.awakeTime, 81) << "asleep earns no awake time";
}

TEST(WorldDirectorAdvance, onlyTheNewestSixGridPointsRun)
{
    WorldEcosystemState state = WorldDirector::founded(5, appLimits());
    // Both clocks move together because presentation time may not pass age. The tick stays far
    // behind on purpose, which the constructor accepts; a tick ahead of presentation time would be
    // refused.
    state.ageSeconds = state.presentationTime = 1000;
    state.lastLogicTick = 100; // presentation time 500: 100 grid points behind
    WorldDirector director = director_test::adopt(state);
    director.advance(0.5, true, true, false, Context::ambient, noCues, std::nullopt, false);
    // 1000.5 / 5 rounds down to 200, so the counter lands on the newest grid point even though the
    // points in between were skipped. Left behind, it would make the next update face the same
    // backlog again.
    EXPECT_EQ(director.state().lastLogicTick, 200);
    // The backlog ran no encounter at 505 … 970 s; the one due at 30 s came at the first tick that ran.
    ASSERT_FALSE(director.state().instances.empty());
    // Six points ending at 200 begin at 195, and 195 * 5 = 975.
    EXPECT_EQ(director.state().instances[0].startsAt, 975);
}

// Awake time is credited in full for a short step, but a long one needs the last argument to vouch
// that the whole interval was awake.
TEST(WorldDirectorAdvance, awakeCreditNeedsProofForLongGaps)
{
    struct Row {
        double delta;
        bool awake;
        bool throughout;
        double credit;
    };
    // 120 s passes without proof and 200 s does not. Proof brings the 200 s back, yet a single
    // step earns at most 21600 s, six hours, so 30000 s is cut to that. Being asleep earns nothing
    // even with proof.
    const Row rows[] = {{120, true, false, 120},    {200, true, false, 0}, {200, true, true, 200},
                        {30000, true, true, 21600}, {200, false, true, 0}, {0, true, true, 0}};
    for (const Row& row : rows) {
        WorldDirector director(5, appLimits());
        director.advance(row.delta, false, row.awake, false, Context::ambient, noCues, std::nullopt,
                         row.throughout);
        EXPECT_EQ(director.state().succession.awakeTime, row.credit) << row.delta;
        // Age takes the full step in every row, including the part that awake time refuses, so the
        // two clocks may drift apart but awake time stays behind.
        EXPECT_EQ(director.state().ageSeconds, row.delta);
    }
}

TEST(WorldDirectorAdvance, oneSuccessionStepAtTheNewestFiveSecondPoint)
{
    // Succession runs on awake time and works with the sea hidden, which is why the update below
    // passes false for visible. Age is raised as well, since awake time ahead of it would be
    // refused.
    WorldEcosystemState state = WorldDirector::founded(5, appLimits());
    state.ageSeconds = 4.9;
    state.succession.awakeTime = 4.9;
    state.nextSettlementAt = 5; // due at the first point crossed
    WorldDirector director = director_test::adopt(state);
    // 4.9 + 10.3 = 15.2 crosses the points 5, 10 and 15. One decision is made and it is stamped
    // 15, the newest point, not 5, where it first fell due.
    director.advance(10.3, false, true, false, Context::ambient, noCues, std::nullopt, false);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    EXPECT_EQ(director.state().succession.pending[0].decidedAt, 15);
    EXPECT_EQ(director.state().succession.lastSettledAt, 15);
}

TEST(WorldDirectorCues, eachCueIsTakenOnceAndEachThemeOnceADay)
{
    WorldDirector director(5, appLimits());
    const std::vector<WorldLifeCue> cues = {cue("rest:2", WorldLifeTheme::recovery),
                                            cue("rest:1", WorldLifeTheme::recovery),
                                            cue("round:1", WorldLifeTheme::importantWork)};
    // The same list is offered three times, as a caller that resends its cues would do. The later
    // passes must add nothing, or the exact lists and sizes below would not hold.
    for (int i = 0; i < 3; ++i) {
        director.advance(0, true, true, false, Context::ambient, cues, "2026-09-20", false);
    }
    const WorldEcosystemState& state = director.state();
    // Sorted by day, theme name, id: importantWork before recovery, rest:1 before rest:2.
    EXPECT_EQ(state.consumedCueIDs, (std::vector<std::string>{"round:1", "rest:1"}));
    // rest:2 is not consumed, because rest:1 has already used recovery for that day. Two themes
    // remain, each with one influence and one request.
    EXPECT_EQ(state.themeInfluences.size(), 2u);
    // An influence lasts 1800 s of presentation time and a request falls due after 600 s of awake
    // time; both clocks stand at 0 here, so the sums are the bare durations.
    EXPECT_EQ(state.themeInfluences.at(WorldLifeTheme::recovery).expiresAt, 1800);
    ASSERT_EQ(state.succession.requests.size(), 2u);
    EXPECT_EQ(state.succession.requests[0].theme, WorldLifeTheme::importantWork);
    EXPECT_EQ(state.succession.requests[0].dueAt, 600);
    EXPECT_EQ(state.presentationTime, 0) << "a step of 0 runs no tick";

    // The next day the same theme may influence again; an older day may not replace a newer one.
    director.advance(0, true, true, false, Context::ambient,
                     {cue("rest:3", WorldLifeTheme::recovery, "2026-09-21"),
                      cue("rest:0", WorldLifeTheme::recovery, "2026-09-19")},
                     "2026-09-21", false);
    // Sorting by day puts rest:0 first. Its day is older than the stored 2026-09-20, so it is
    // passed over, and rest:3 then replaces the influence.
    EXPECT_EQ(director.state().themeInfluences.at(WorldLifeTheme::recovery).dayKey, "2026-09-21");
    EXPECT_EQ(director.state().consumedCueIDs.back(), "rest:3");
    EXPECT_EQ(director.state().consumedCueIDs.size(), 3u) << "the older day's cue stays unconsumed";
}

TEST(WorldDirectorCues, malformedCuesAreSkipped)
{
    WorldDirector director(5, appLimits());
    // Each cue has its own theme, so a skipped one cannot be put down to the once-a-day rule. The
    // last id has 128 characters, the longest accepted, and is taken even though no day key is
    // given.
    director.advance(0, true, true, false, Context::ambient,
                     {cue("", WorldLifeTheme::recovery), cue(std::string(129, 'x'), WorldLifeTheme::movement),
                      cue("bad-day", WorldLifeTheme::meditation, "2026-02-30"),
                      cue(std::string(128, 'x'), WorldLifeTheme::dayClosed)},
                     std::nullopt, false);
    EXPECT_EQ(director.state().consumedCueIDs, (std::vector<std::string>{std::string(128, 'x')}));
}

TEST(WorldDirectorCues, requestsRespectTheDailyAllowance)
{
    WorldEcosystemState state = WorldDirector::founded(5, appLimits());
    // One settlement is already counted for the day. With a daily limit of two, a single request
    // fits: 1 decided + 1 waiting = 2.
    state.settlementBudget = WorldSettlementBudget{"2026-09-20", 1, std::nullopt};
    WorldDirector director = director_test::adopt(state);
    director.advance(0, false, true, false, Context::ambient,
                     {cue("a", WorldLifeTheme::recovery), cue("b", WorldLifeTheme::movement)}, "2026-09-20",
                     false);
    ASSERT_EQ(director.state().succession.requests.size(), 1u)
        << "one decided today plus one waiting is the day";
    EXPECT_EQ(director.state().consumedCueIDs.size(), 2u) << "both cues still count as taken in";

    // A cue of a day before the budget's day makes no request.
    director.advance(0, false, true, false, Context::ambient,
                     {cue("c", WorldLifeTheme::meditation, "2026-09-19")}, "2026-09-20", false);
    EXPECT_EQ(director.state().succession.requests.size(), 1u);
}

TEST(WorldDirectorCues, onlyTheFirst256CuesAreRead)
{
    std::vector<WorldLifeCue> cues;
    for (int i = 0; i < 300; ++i) {
        // Ten characters and the closing zero fill the buffer exactly. The years run from 2000 to
        // 2299, all four digits long.
        char day[11];
        std::snprintf(day, sizeof day, "%04d-01-01", 2000 + i); // the unread cues carry the newest days
        cues.push_back(cue("c" + std::to_string(i), WorldLifeTheme::recovery, day));
    }
    WorldDirector director(5, appLimits());
    director.advance(0, true, true, false, Context::ambient, cues, std::nullopt, false);
    // Each day is newer than the last, so every cue read is consumed in turn; the newest read is c255's.
    EXPECT_EQ(director.state().themeInfluences.at(WorldLifeTheme::recovery).dayKey, "2255-01-01");
    // 256 cues were consumed but the list keeps 128 ids, the most a stored document may hold.
    EXPECT_EQ(director.state().consumedCueIDs.size(), 128u);
    for (const std::string& id : director.state().consumedCueIDs)
        EXPECT_LT(std::stoi(id.substr(1)), 256) << id;
}

TEST(WorldDirectorBudgets, aLaterDayResetsTheCountsAndAnEarlierOneDoesNot)
{
    WorldEcosystemState state = WorldDirector::founded(5, appLimits());
    state.settlementBudget = WorldSettlementBudget{"2026-09-20", 2, 0};
    state.introductionBudget = WorldIntroductionBudget{"2026-09-20", 2, 0, std::nullopt, std::nullopt};
    WorldDirector director = director_test::adopt(state);
    // One director meets an earlier day, a malformed one and the stored day in turn, so a reset by
    // any of them would also show in the checks after it.
    for (const char* key : {"2026-09-19", "not-a-day", "2026-09-20"}) {
        director.advance(1, false, true, false, Context::ambient, noCues, std::string(key), false);
        EXPECT_EQ(director.state().settlementBudget.settledToday, 2) << key;
        EXPECT_EQ(director.state().introductionBudget->presentedToday, 2) << key;
    }
    director.advance(1, false, true, false, Context::ambient, noCues, std::string("2026-09-21"), false);
    // The new day clears the counts, while the time of the last settlement and of the last
    // introduction carries over.
    EXPECT_EQ(director.state().settlementBudget, (WorldSettlementBudget{"2026-09-21", 0, 0}));
    EXPECT_EQ(director.state().introductionBudget->presentedToday, 0);
    EXPECT_EQ(director.state().introductionBudget->lastPresentedAt, 0);
}

TEST(WorldDirectorFades, reducedMotionShowsEverySettlementFullyArrived)
{
    WorldEcosystemState state = WorldDirector::founded(5, appLimits());
    state.ageSeconds = state.presentationTime = 500;
    state.lastLogicTick = 100;
    // Settled at 480 with presentation time at 500, this one is 20 s old and still arriving.
    state.settlements.push_back(WorldSettlement{3, 480, 400, WorldSettlementCause::natural});
    WorldDirector director = director_test::adopt(state);
    director.advance(0, true, true, true, Context::ambient, noCues, std::nullopt, false);
    for (const WorldSettlement& settlement : director.state().settlements)
        EXPECT_LE(settlement.settledAt, 410);
    // Reduced motion moves a settlement back to at least 90 s before presentation time: 500 - 90 =
    // 410. Times already earlier are left as they are.
    EXPECT_EQ(director.state().settlements.back().settledAt, 410);
    EXPECT_EQ(director.state().settlements.front().settledAt, 0) << "founders keep their earlier time";
}

// A tick returns true when it and the tick before it are both awake and no presence change came
// between them. After any break, one awake tick is needed as a new starting point.
TEST(WorldAwakeContinuity, provesOnlyUnbrokenAwakeIntervals)
{
    WorldAwakeContinuity continuity;
    EXPECT_FALSE(continuity.tick(true)) << "the first tick has nothing to compare with";
    EXPECT_TRUE(continuity.tick(true));
    continuity.presenceChanged();
    EXPECT_FALSE(continuity.tick(true));
    EXPECT_TRUE(continuity.tick(true));
    EXPECT_FALSE(continuity.tick(false));
    EXPECT_FALSE(continuity.tick(true));
    EXPECT_TRUE(continuity.tick(true));
    // Set to the largest value, the serial differs from the one last seen, so the next tick fails.
    // The following change wraps it to 0, which must count as a change too, although the number
    // got smaller.
    continuity.serial = ~0ULL;
    EXPECT_FALSE(continuity.tick(true));
    continuity.presenceChanged();
    EXPECT_EQ(continuity.serial, 0u) << "the serial wraps";
    EXPECT_FALSE(continuity.tick(true));
}

} // namespace
} // namespace tessavin
