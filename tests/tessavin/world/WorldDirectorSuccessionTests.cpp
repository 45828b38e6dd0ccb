/*
 * Checks how species join a world: a cue or the natural clock leads to a decision in awake time,
 * the decision waits as pending, and the species arrives once the world is on screen. The volcano
 * clock is tested at the end. Tests drive the two phases apart, using off-screen updates to
 * collect decisions and on-screen ones to bring arrivals. Awake time and presentation time are
 * therefore separate clocks, and a test that starts late has to set the ones it uses to matching
 * values before adopting the state.
 */
#include "WorldDirectorTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace tessavin {
namespace {

using director_test::appLimits;
using director_test::noCues;
using director_test::present;
using director_test::stayAwake;
using Context = WorldEcosystemContext;

// Keeps the order of the rows, so comparisons made through it check the order of the species as
// well as the set.
std::vector<std::int64_t> assetsOf(const std::vector<WorldSuccession::Species>& rows)
{
    std::vector<std::int64_t> assets;
    for (const auto& row : rows)
        assets.push_back(row.assetNumber);
    return assets;
}

void cueAt(WorldDirector& director, const std::string& id, WorldLifeTheme theme,
           const std::string& day = "2026-09-20")
{
    // A step of zero seconds delivers the cue without moving a clock, so several cues can arrive
    // at the same awake time. The day is passed twice, as the cue's own day and as the current
    // day.
    director.advance(0, false, true, false, Context::ambient, {WorldLifeCue{id, theme, day}}, day, false);
}

/// Awake-time updates of 5 s until the awake clock reads `target`.
void awakeUntil(WorldDirector& director, double target, const std::string& day = "2026-09-20")
{
    // Stops at the first update at or after the target, and does nothing if the clock is already
    // there. The updates are off screen, so decisions stay pending and can be inspected.
    while (director.state().succession.awakeTime < target) {
        director.advance(5, false, true, false, Context::ambient, noCues, day, false);
    }
}

TEST(WorldDirectorSuccession, eligibleSpecies)
{
    // With nothing settled, exactly the five founders qualify.
    EXPECT_EQ(assetsOf(WorldDirector::eligibleSpecies({})), (std::vector<std::int64_t>{1, 7, 24, 25, 31}));
    // Once the founders are settled they drop out and nine others open up. The first decision of a
    // fresh world chooses among these nine.
    EXPECT_EQ(assetsOf(WorldDirector::eligibleSpecies({1, 7, 24, 25, 31})),
              (std::vector<std::int64_t>{3, 6, 23, 21, 17, 26, 30, 37, 43}));
}

/// A world's first decision, worked out independently of this code from the draw rules and the table.
struct FirstDecision {
    std::uint64_t seed;
    // Empty means that no cue is given and the natural clock brings the decision.
    std::optional<WorldLifeTheme> theme;
    std::int64_t species;
    double nextSettlementAt;
};

TEST(WorldDirectorSuccession, foundingAndFirstDecisionsReplayTheDraws)
{
    struct Founding {
        std::uint64_t seed;
        double nextSettlementAt;
        double nextVolcanoAt;
    };
    // The largest possible seed is included to cover the upper end of the 64-bit range.
    for (const Founding& row : {Founding{11, 88171.0680362594, 27659.27692190001},
                                Founding{0xabc, 75926.42216464663, 30780.766618775568},
                                Founding{~0ULL, 103120.6210161081, 35740.19033063551}}) {
        const WorldDirector director(row.seed, appLimits());
        EXPECT_EQ(director.state().nextSettlementAt, row.nextSettlementAt) << row.seed;
        EXPECT_EQ(director.state().nextVolcanoAt, row.nextVolcanoAt) << row.seed;
    }

    using Theme = WorldLifeTheme;
    // Rows with one seed share the next settlement time whatever the theme. The theme may change
    // which species is chosen but must not disturb the draw for the next natural decision.
    const FirstDecision rows[] = {
        {11, Theme::recovery, 26, 83001.50374508815},    {11, Theme::importantWork, 3, 83001.50374508815},
        {11, Theme::meditation, 17, 83001.50374508815},  {11, Theme::movement, 37, 83001.50374508815},
        {11, std::nullopt, 37, 83001.50374508815},       {0xabc, Theme::recovery, 37, 85439.52492265654},
        {0xabc, Theme::movement, 17, 85439.52492265654}, {~0ULL, Theme::meditation, 43, 82704.68912485102},
        {~0ULL, std::nullopt, 23, 82704.68912485102},
    };
    for (const FirstDecision& row : rows) {
        SCOPED_TRACE(std::to_string(row.seed) + " " +
                     (row.theme ? std::string(toString(*row.theme)) : "natural"));
        WorldEcosystemState state = WorldDirector::founded(row.seed, appLimits());
        if (!row.theme)
            state.nextSettlementAt = 1600; // the natural clock falls due at the same point
        WorldDirector director = director_test::adopt(state);
        awakeUntil(director, 1000);
        // Given at 1000 s, the cue falls due 600 s later, at 1600 s, which is also where the
        // natural rows set their clock.
        if (row.theme)
            cueAt(director, "cue", *row.theme);
        awakeUntil(director, 1600);
        ASSERT_EQ(director.state().succession.pending.size(), 1u);
        EXPECT_EQ(director.state().succession.pending[0].assetNumber, row.species);
        EXPECT_EQ(director.state().succession.pending[0].decidedAt, 1600);
        // The new time is counted from the decision: for seed 11 the gap is 83001.50 - 1600 =
        // 81401.50 s.
        EXPECT_EQ(director.state().nextSettlementAt, row.nextSettlementAt);
    }
}

TEST(WorldDirectorSuccession, firstNaturalDecisionComesWhenAwakeTimeReachesTheClock)
{
    WorldDirector director(11, appLimits());
    const double due = director.state().nextSettlementAt;
    // Stops short of the due time, and the 240 s below then carry the clock past it.
    stayAwake(director, due - 130);
    EXPECT_TRUE(director.state().succession.pending.empty());
    stayAwake(director, 240);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    const WorldPendingSettlement decided = director.state().succession.pending[0];
    const std::vector<std::int64_t> eligible = {3, 6, 23, 21, 17, 26, 30, 37, 43};
    EXPECT_NE(std::find(eligible.begin(), eligible.end(), decided.assetNumber), eligible.end());
    EXPECT_EQ(decided.cause, WorldSettlementCause::natural);
    EXPECT_GE(decided.decidedAt, due);
    // The decision is stamped with the update that noticed it, which may come a little after the
    // due time when updates are coarse.
    EXPECT_LT(decided.decidedAt, due + 120);
    EXPECT_EQ(director.state().settlementSerial, 1u);
    // The gap to the next natural decision is 20 to 30 hours of awake time, 72000 to 108000 s,
    // counted from the decision and not from the old due time.
    EXPECT_GE(director.state().nextSettlementAt, decided.decidedAt + 72000);
    EXPECT_LE(director.state().nextSettlementAt, decided.decidedAt + 108000);
    EXPECT_EQ(director_test::refusal(director.state()), std::nullopt);
}

TEST(WorldDirectorSuccession, aCueBringsAThemedSettlementTenMinutesLater)
{
    WorldDirector director(11, appLimits());
    awakeUntil(director, 1000);
    cueAt(director, "rest:1", WorldLifeTheme::recovery);
    ASSERT_EQ(director.state().succession.requests.size(), 1u);
    EXPECT_EQ(director.state().succession.requests[0].dueAt, 1600);
    awakeUntil(director, 1595);
    EXPECT_TRUE(director.state().succession.pending.empty());
    awakeUntil(director, 1600);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    const WorldPendingSettlement decided = director.state().succession.pending[0];
    // These five are the ones among the nine eligible species that a recovery cue may bring.
    EXPECT_TRUE(decided.assetNumber == 6 || decided.assetNumber == 23 || decided.assetNumber == 26 ||
                decided.assetNumber == 30 || decided.assetNumber == 37)
        << decided.assetNumber << " is not an eligible recovery species";
    EXPECT_EQ(decided.cause, WorldSettlementCause::recovery);
    EXPECT_EQ(decided.decidedAt, 1600);
    // A cued settlement also restarts the natural clock: 1600 + 72000 = 73600 at the earliest and
    // 1600 + 108000 = 109600 at the latest.
    EXPECT_GE(director.state().nextSettlementAt, 73600);
    EXPECT_LE(director.state().nextSettlementAt, 109600);
    EXPECT_TRUE(director.state().succession.requests.empty());
}

TEST(WorldDirectorSuccession, twoADayAndHalfAnHourApart)
{
    WorldDirector director(11, appLimits());
    awakeUntil(director, 1000);
    cueAt(director, "round:1", WorldLifeTheme::importantWork);
    cueAt(director, "rest:1", WorldLifeTheme::recovery);
    cueAt(director, "walk:1", WorldLifeTheme::movement);
    EXPECT_EQ(director.state().succession.requests.size(), 2u) << "a third cue that day makes no request";

    awakeUntil(director, 1600);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    EXPECT_EQ(director.state().succession.pending[0].cause, WorldSettlementCause::importantWork);
    // Both requests were due at 1600 s, but decisions keep 1800 s between them, so the second
    // comes at 1600 + 1800 = 3400.
    awakeUntil(director, 3395);
    EXPECT_EQ(director.state().succession.pending.size(), 1u) << "the second waits out the gap";
    awakeUntil(director, 3400);
    ASSERT_EQ(director.state().succession.pending.size(), 2u);
    EXPECT_EQ(director.state().succession.pending[1].cause, WorldSettlementCause::recovery);
    EXPECT_EQ(director.state().settlementBudget.settledToday, 2);

    // The next day brings a new allowance.
    cueAt(director, "sit:1", WorldLifeTheme::meditation, "2026-09-21");
    // The request made at 3400 s is due at 4000 s and the gap holds it until 5200 s. These updates
    // pass the 20th again, so the third decision also shows that an older day does not bring back
    // the full budget.
    awakeUntil(director, 10000);
    EXPECT_EQ(director.state().succession.pending.size(), 3u);
}

TEST(WorldDirectorSuccession, fullDayHoldsDueRequestsUntilTheDayChanges)
{
    WorldEcosystemState state = WorldDirector::founded(11, appLimits());
    state.ageSeconds = state.succession.awakeTime = 5000;
    // The budget says that the 20th has already had its two settlements, so the allowance holds
    // the request back. The gap is no obstacle this late.
    state.settlementBudget = WorldSettlementBudget{"2026-09-20", 2, 0};
    // The request dates from the 19th and has been due since 100 s. It must outlast the full day
    // instead of being dropped as old.
    state.succession.requests = {WorldSettlementRequest{WorldLifeTheme::movement, "2026-09-19", 100}};
    WorldDirector director = director_test::adopt(state);
    awakeUntil(director, 9000);
    EXPECT_TRUE(director.state().succession.pending.empty());
    awakeUntil(director, 9005, "2026-09-21");
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    EXPECT_EQ(director.state().succession.pending[0].cause, WorldSettlementCause::movement);
}

TEST(WorldDirectorSuccession, aWaitingRequestHoldsBackTheNaturalClock)
{
    WorldEcosystemState state = WorldDirector::founded(11, appLimits());
    state.ageSeconds = state.succession.awakeTime = 5000;
    // Being overdue is the point: without the waiting request, the natural clock would decide at
    // the first update.
    state.nextSettlementAt = 4000; // overdue
    state.succession.requests = {WorldSettlementRequest{WorldLifeTheme::meditation, "2026-09-20", 6000}};
    WorldDirector director = director_test::adopt(state);
    awakeUntil(director, 5995);
    EXPECT_TRUE(director.state().succession.pending.empty());
    awakeUntil(director, 6000);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    EXPECT_EQ(director.state().succession.pending[0].cause, WorldSettlementCause::meditation);
}

TEST(WorldDirectorSuccession, equalDueTimesGoInListOrderAndAnUnmatchedThemeTakesAnyEligibleSpecies)
{
    WorldEcosystemState state = WorldDirector::founded(11, appLimits());
    state.ageSeconds = state.succession.awakeTime = 5000;
    // Both have been due since 4000 s, so nothing but their place in the list decides which goes
    // first. The other then waits for the gap and is still in the list after one update.
    state.succession.requests = {WorldSettlementRequest{WorldLifeTheme::dayClosed, "2026-09-20", 4000},
                                 WorldSettlementRequest{WorldLifeTheme::recovery, "2026-09-20", 4000}};
    WorldDirector director = director_test::adopt(state);
    awakeUntil(director, 5005);
    ASSERT_EQ(director.state().succession.pending.size(), 1u);
    EXPECT_EQ(director.state().succession.pending[0].cause, WorldSettlementCause::dayClosed);
    // No eligible species carries dayClosed yet, so any eligible one settles under that cause.
    EXPECT_EQ(director.state().succession.requests.size(), 1u);
}

TEST(WorldDirectorSuccession, anExhaustedSuccessionSpendsTheTurnAndReschedules)
{
    WorldEcosystemState state = WorldDirector::founded(11, appLimits());
    state.ageSeconds = state.succession.awakeTime = 5000;
    state.nextSettlementAt = 4000;
    // Settles the remaining species of the table, so that the overdue natural turn finds no
    // candidate.
    for (const auto& row : WorldSuccession::species()) {
        if (!state.settlement(row.assetNumber))
            state.settlements.push_back({row.assetNumber, 0, 0, WorldSettlementCause::natural});
    }
    WorldDirector director = director_test::adopt(state);
    awakeUntil(director, 5005);
    EXPECT_TRUE(director.state().succession.pending.empty());
    EXPECT_EQ(director.state().settlementSerial, 0u);
    EXPECT_EQ(director.state().settlementBudget.settledToday, 0);
    // The clock must move on even though nothing settled, or the same turn would fall due again at
    // each update. The serial and the day's count stay untouched.
    EXPECT_GE(director.state().nextSettlementAt, 5005 + 72000);
}

TEST(WorldDirectorPresentation, decidedSpeciesArriveOneAtATimeWhileOnScreen)
{
    WorldEcosystemState state = WorldDirector::founded(11, appLimits());
    state.ageSeconds = state.succession.awakeTime = state.presentationTime = 1000;
    // The tick number matches the presentation time, 1000 / 5 = 200.
    state.lastLogicTick = 200;
    state.succession.pending = {WorldPendingSettlement{3, 900, 900, WorldSettlementCause::natural},
                                WorldPendingSettlement{6, 950, 950, WorldSettlementCause::recovery}};
    WorldDirector director = director_test::adopt(state);
    // An off-screen second leaves presentation time at 1000, which is why the first arrival below
    // is stamped 1001.
    director.advance(1, false, true, false, Context::ambient, noCues, std::nullopt, false);
    EXPECT_EQ(director.state().succession.pending.size(), 2u) << "nothing arrives unseen";

    present(director, 1, 1);
    ASSERT_EQ(director.state().settlements.size(), 6u) << "founders do not hold back the first arrival";
    // The arrival has its own time and keeps the decision's 900 beside it. 1001 is not a multiple
    // of 5, so arrivals do not wait for a logic tick.
    EXPECT_EQ(director.state().settlements.back(),
              (WorldSettlement{3, 1001, 900, WorldSettlementCause::natural}));
    // Arrivals keep 180 s between them: at 1180 s the second species is still waiting, and at 1001
    // + 180 = 1181 s it comes.
    present(director, 179, 1);
    EXPECT_EQ(director.state().settlements.size(), 6u);
    present(director, 1, 1);
    ASSERT_EQ(director.state().settlements.size(), 7u);
    EXPECT_EQ(director.state().settlements.back(),
              (WorldSettlement{6, 1181, 950, WorldSettlementCause::recovery}));
}

TEST(WorldDirectorPresentation, reducedMotionBringsEveryDecisionFullyArrived)
{
    // The second value lies under the 90 s used below and covers a world too young for the full
    // backdating.
    for (double p : {1000.0, 40.0}) {
        WorldEcosystemState state = WorldDirector::founded(11, appLimits());
        state.ageSeconds = state.succession.awakeTime = state.presentationTime = p;
        state.lastLogicTick = static_cast<std::int64_t>(p / 5);
        state.succession.pending = {WorldPendingSettlement{3, 10, 10, WorldSettlementCause::natural},
                                    WorldPendingSettlement{6, 20, 20, WorldSettlementCause::natural}};
        WorldDirector director = director_test::adopt(state);
        // No time passes in this call, yet both species arrive at once, so reduced motion skips
        // the gap between arrivals.
        director.advance(0, true, true, true, Context::ambient, noCues, std::nullopt, false);
        EXPECT_TRUE(director.state().succession.pending.empty());
        ASSERT_EQ(director.state().settlements.size(), 7u);
        // The arrival is dated 90 s back so that it already counts as finished: 1000 gives 910,
        // while 40 would give -50 and is held at 0.
        EXPECT_EQ(director.state().settlements[5].settledAt, std::max(p - 90, 0.0));
        EXPECT_EQ(director.state().settlements[6].settledAt, std::max(p - 90, 0.0));
    }
}

TEST(WorldDirectorVolcano, eruptionsWaitForWorkToEndAndLastTwoMinutes)
{
    WorldEcosystemState state = WorldDirector::founded(0xabc, appLimits());
    // Due at 100 s, in the middle of the working period, so the eruption has to be put off and not
    // lost.
    state.nextVolcanoAt = 100;
    WorldDirector director = director_test::adopt(state);
    present(director, 200, 5, Context::working);
    EXPECT_FALSE(director.state().volcano);
    present(director, 5);
    ASSERT_TRUE(director.state().volcano);
    // The start is the actual 205 s, not the due time of 100. The id joins the seed in hexadecimal
    // and the serial before it is raised.
    EXPECT_EQ(*director.state().volcano, (WorldVolcanoEvent{"volcano-abc-0", 205}));
    EXPECT_EQ(director.state().volcanoSerial, 1u);
    // Brings the clock to 320 s, the last tick before the end at 205 + 120 = 325.
    present(director, 115);
    EXPECT_TRUE(director.state().volcano);
    present(director, 5);
    EXPECT_FALSE(director.state().volcano) << "ends at the first tick at or after 325 s";
    const double next = director.state().nextVolcanoAt;
    // The pause is counted from the end of the eruption and lasts 18 to 36 hours of presentation
    // time, 64800 to 129600 s.
    EXPECT_GE(next, 325 + 64800);
    EXPECT_LE(next, 325 + 129600);
    EXPECT_EQ(next, 68593.13158585672) << "worked out independently from the draw rules";

    WorldEcosystemState later = director.state();
    // Brings the next eruption within reach of the 80 s below, which run from 325 to 405 s. The id
    // then ends in 1, so the serial carries over into the adopted world and ids do not repeat.
    later.nextVolcanoAt = 400;
    WorldDirector again = director_test::adopt(later);
    present(again, 80);
    ASSERT_TRUE(again.state().volcano);
    EXPECT_EQ(again.state().volcano->id, "volcano-abc-1");
}

} // namespace
} // namespace tessavin
