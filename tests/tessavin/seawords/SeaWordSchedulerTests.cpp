/*
 * Drives the sea-word scheduler with artificial ticks and checks when it offers a line and which
 * one. The caller owns a SeaWordSchedulerState and passes it to advance() with the context, the
 * seconds elapsed, the current date, an optional event and whether a line is on screen. Quiet time
 * builds up until an ambient or evening line is due, while events such as a finished round are
 * held as pending and then decided by chance. Randomness comes from the seed and draw counter in
 * the state, so equal inputs repeat exactly.
 */
#include "kit/foundation/Json.hpp"
#include "tessavin/seawords/SeaWordScheduler.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tessavin;
using M = SeaWordMoment;
using P = SessionPhase;

namespace {

// The id appears in both texts and is therefore copied, not moved; only the moments are moved.
SeaWord line(std::string id, std::vector<M> moments)
{
    return SeaWord{id, "海" + id, "Sea " + id, SeaWordOrigin::original, std::move(moments), {}, {}};
}

/// Four lines for every moment, named after the moment.
SeaWordCorpus smallCorpus(std::size_t perMoment = 4)
{
    // Ids run "ambient-0", "ambient-1" and so on, and each line carries a single moment. The
    // golden sequence below depends on these names and on their order.
    std::vector<SeaWord> words;
    for (M moment : allSeaWordMoments) {
        for (std::size_t i = 0; i < perMoment; ++i)
            words.push_back(line(std::string(toString(moment)) + "-" + std::to_string(i), {moment}));
    }
    return SeaWordCorpus(words);
}

// Describes a state in which ambient lines are allowed. Ten o'clock lies outside the evening
// hours, so quiet time yields an ambient line; tests change one condition at a time from here.
SeaWordContext idleContext(SeaWordFrequency frequency = SeaWordFrequency::moderate)
{
    SeaWordContext context;
    context.phase = P::idle;
    context.settings.frequency = frequency;
    context.hour = 10;
    return context;
}

kit::Date at(double seconds)
{
    return kit::Date{1000000 + seconds};
}

/// Ticks every `step` seconds from `from` until a line is chosen or `until` passes.
std::optional<SeaWordPick> tickUntilPick(SeaWordSchedulerState& state, const SeaWordContext& context,
                                         double& now, double until, const SeaWordCorpus& corpus,
                                         double step = 2)
{
    // Advances the clock before each tick and leaves it, through the reference, at the moment of
    // the pick, so callers can measure the wait. The last tick may pass `until` by less than one
    // step.
    while (now < until) {
        now += step;
        if (auto pick = SeaWordScheduler::advance(state, context, step, at(now), std::nullopt, false, corpus))
            return pick;
    }
    return std::nullopt;
}

} // namespace

TEST(SeaWordScheduler, DrawsFollowSplitMix64)
{
    // The first SplitMix64 output from seed 0 is the generator's published reference value.
    SeaWordSchedulerState state(0);
    // Shifting right by 11 keeps the upper 53 bits, as many as a double holds exactly, and the
    // factor 2^-53 scales them into [0, 1). No rounding occurs, so the values can be compared for
    // equality.
    EXPECT_EQ(state.draw(), static_cast<double>(0xE220A8397B1DCDAFULL >> 11) * 0x1.0p-53);
    EXPECT_EQ(state.draws, 1u);
    SeaWordSchedulerState wrapped(7);
    // The counter is unsigned, so one more draw takes its largest value to 0 without undefined
    // behaviour, and the draw itself still gives a number in range.
    wrapped.draws = std::numeric_limits<std::uint64_t>::max();
    const double u = wrapped.draw();
    EXPECT_EQ(wrapped.draws, 0u) << "the counter wraps";
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(SeaWordScheduler, WindowsMemoryAndPermission)
{
    // Only afterRound in the idle phase waits 60 seconds; the other combinations checked here wait
    // 12.
    EXPECT_EQ(SeaWordScheduler::pendingWindow(M::afterRound, P::working), 12);
    EXPECT_EQ(SeaWordScheduler::pendingWindow(M::afterRound, P::idle), 60);
    EXPECT_EQ(SeaWordScheduler::pendingWindow(M::roundStart, P::idle), 12);
    EXPECT_EQ(SeaWordScheduler::pendingWindow(M::rest, P::wrapUp), 12);

    // The memory is two less than the number of lines, held between 0 and 24: 3 lines give 1, 26
    // give 24 and 100 still give 24. With distinct ids this leaves at least two lines to choose
    // from whenever anything is held back.
    EXPECT_EQ(SeaWordScheduler::recentMemory(0), 0u);
    EXPECT_EQ(SeaWordScheduler::recentMemory(2), 0u);
    EXPECT_EQ(SeaWordScheduler::recentMemory(3), 1u);
    EXPECT_EQ(SeaWordScheduler::recentMemory(26), 24u);
    EXPECT_EQ(SeaWordScheduler::recentMemory(100), 24u);

    struct Row {
        M moment;
        P phase;
        bool allowed;
    };
    // A moment has to fit the phase: a roundStart line belongs to working and not to idle, and
    // afterRound may appear while resting but not once work has begun again.
    const std::vector<Row> rows{
        {M::ambient, P::idle, true},        {M::evening, P::ended, true},
        {M::ambient, P::resting, false},    {M::roundStart, P::working, true},
        {M::roundStart, P::idle, false},    {M::afterRound, P::resting, true},
        {M::afterRound, P::working, false}, {M::rest, P::resting, true},
        {M::rest, P::idle, false},          {M::returning, P::returning, true},
        {M::returning, P::working, true},   {M::returning, P::idle, false},
    };
    for (const Row& row : rows) {
        SeaWordContext context = idleContext();
        context.phase = row.phase;
        EXPECT_EQ(SeaWordScheduler::allows(row.moment, context), row.allowed)
            << toString(row.moment) << " in " << toString(row.phase);
    }
    // A hidden interface blocks lines unless the setting below permits them. An open sheet,
    // disabled lines or an unseen world each block on their own.
    SeaWordContext hidden = idleContext();
    hidden.interfaceHidden = true;
    EXPECT_FALSE(SeaWordScheduler::allows(M::ambient, hidden));
    hidden.settings.showWhenInterfaceHidden = true;
    EXPECT_TRUE(SeaWordScheduler::allows(M::ambient, hidden));
    SeaWordContext sheet = idleContext();
    sheet.sheetOpen = true;
    EXPECT_FALSE(SeaWordScheduler::allows(M::ambient, sheet));
    SeaWordContext off = idleContext();
    off.settings.enabled = false;
    EXPECT_FALSE(SeaWordScheduler::allows(M::ambient, off));
    SeaWordContext unseen = idleContext();
    unseen.worldVisible = false;
    EXPECT_FALSE(SeaWordScheduler::allows(M::ambient, unseen));
}

TEST(SeaWordScheduler, QuietTimeIsCappedPerTick)
{
    const SeaWordCorpus corpus = smallCorpus();
    SeaWordSchedulerState state(1);
    // One tick adds at most 5 quiet seconds however long it claims to be, so a long pause between
    // ticks, such as the 30 seconds here, cannot bring a line forward.
    SeaWordScheduler::advance(state, idleContext(), 30, at(0), std::nullopt, false, corpus);
    EXPECT_EQ(state.ambientSeconds, 5);
    SeaWordScheduler::advance(state, idleContext(), -3, at(1), std::nullopt, false, corpus);
    // NaN needs its own check because once added it would stay in the sum, and no later comparison
    // with the threshold would hold.
    SeaWordScheduler::advance(state, idleContext(), std::nan(""), at(2), std::nullopt, false, corpus);
    EXPECT_EQ(state.ambientSeconds, 5);
    ASSERT_TRUE(state.ambientThreshold);
    // The threshold is already drawn during the first quiet tick. At moderate frequency it lies
    // between 20 and 40 minutes, with the upper end excluded.
    EXPECT_GE(*state.ambientThreshold, 1200);
    EXPECT_LT(*state.ambientThreshold, 2400);

    // A line on screen: pending moments are recorded, nothing is counted, nothing chosen.
    SeaWordScheduler::advance(state, idleContext(), 2, at(3), M::afterRound, true, corpus);
    EXPECT_EQ(state.ambientSeconds, 5);
    EXPECT_EQ(state.pending, M::afterRound);

    // The interface hidden while lines stay off then: no quiet time either.
    SeaWordSchedulerState hiddenState(1);
    SeaWordContext hidden = idleContext();
    hidden.interfaceHidden = true;
    EXPECT_EQ(SeaWordScheduler::advance(hiddenState, hidden, 2, at(0), M::afterRound, false, corpus),
              std::nullopt);
    EXPECT_EQ(hiddenState.ambientSeconds, 0);
}

TEST(SeaWordScheduler, EveningHours)
{
    const SeaWordCorpus corpus = smallCorpus();
    // Evening runs from 19 through 3, across midnight; 4 and 18 are the nearest hours outside it.
    // An hour of 25 is not on the clock but still gives evening.
    for (auto [hour, moment] : std::vector<std::pair<int, M>>{
             {19, M::evening}, {3, M::evening}, {4, M::ambient}, {18, M::ambient}, {25, M::evening}}) {
        SeaWordSchedulerState state(5);
        // Quiet time equal to the threshold is enough, so the tick of length 0 below picks at
        // once.
        state.ambientThreshold = 10;
        state.ambientSeconds = 10;
        SeaWordContext context = idleContext();
        context.hour = hour;
        const auto pick = SeaWordScheduler::advance(state, context, 0, at(0), std::nullopt, false, corpus);
        ASSERT_TRUE(pick) << hour;
        EXPECT_EQ(pick->moment, moment) << hour;
        EXPECT_TRUE(pick->word.carries(moment));
        // A pick also updates the state: quiet time starts again from 0, the date is kept for the
        // minimum gap, and the id goes to the front of the recent list, newest first.
        EXPECT_EQ(state.ambientSeconds, 0);
        EXPECT_EQ(state.lastShownAt, at(0));
        EXPECT_EQ(state.recentIDs.front(), pick->word.id);
    }
}

TEST(SeaWordScheduler, AmbientLinesNeedTheirQuietTime)
{
    const SeaWordCorpus corpus = smallCorpus();
    SeaWordSchedulerState state(42);
    double now = 0;
    const auto first = tickUntilPick(state, idleContext(), now, 10000, corpus);
    ASSERT_TRUE(first);
    EXPECT_GE(now, 1200);
    // The threshold is below 2400 and ticks come every 2 seconds, so the pick falls on the first
    // tick at or after it, before 2402.
    EXPECT_LT(now, 2402);
    // The next ambient line needs a fresh threshold of quiet counted from the line just chosen.
    const double chosenAt = now;
    // Choosing a line draws the next threshold at once. It has to be read here, because the second
    // pick replaces it again.
    const double threshold = *state.ambientThreshold;
    const auto second = tickUntilPick(state, idleContext(), now, chosenAt + 10000, corpus);
    ASSERT_TRUE(second);
    // The tolerance is one tick, the most by which the pick can trail its threshold.
    EXPECT_NEAR(now - chosenAt, threshold, 2.0);
}

TEST(SeaWordScheduler, MinimumGapDropsEventsWithoutALine)
{
    const SeaWordCorpus corpus = smallCorpus();
    SeaWordSchedulerState state(3);
    state.lastShownAt = at(0);
    SeaWordContext working = idleContext();
    working.phase = P::working;
    // 479 seconds is one short of the 480-second gap. The event is given up instead of kept for
    // later, so it cannot surface as soon as the gap ends.
    EXPECT_EQ(SeaWordScheduler::advance(state, working, 2, at(479), M::roundStart, false, corpus),
              std::nullopt);
    EXPECT_EQ(state.pending, std::nullopt) << "the event passes without a line";
    const auto drawsBefore = state.draws;
    // At 480 seconds the gap has passed; the chance is drawn.
    SeaWordScheduler::advance(state, working, 2, at(480), M::roundStart, false, corpus);
    EXPECT_GT(state.draws, drawsBefore) << "the chance is drawn once the gap has passed";

    // A clock set back before the last line counts as a passed gap.
    SeaWordSchedulerState setBack(3);
    setBack.lastShownAt = at(1000);
    SeaWordContext resting = idleContext();
    resting.phase = P::resting;
    SeaWordScheduler::advance(setBack, resting, 2, at(10), M::rest, false, corpus);
    // Pending is cleared whether or not the chance gave a line, so the test looks at the draw
    // counter to see that the gap did not stop it.
    EXPECT_EQ(setBack.pending, std::nullopt);
    EXPECT_GE(setBack.draws, 1u) << "the chance was drawn";
}

TEST(SeaWordScheduler, PendingMomentsWaitTheirWindow)
{
    const SeaWordCorpus corpus = smallCorpus();
    SeaWordContext sheet = idleContext();
    sheet.phase = P::working;
    sheet.sheetOpen = true;
    SeaWordSchedulerState state(9);
    // The open sheet forbids showing a line, but the moment is recorded and waits, unlike an event
    // inside the minimum gap, which is dropped.
    SeaWordScheduler::advance(state, sheet, 2, at(0), M::roundStart, false, corpus);
    SeaWordScheduler::advance(state, sheet, 2, at(12), std::nullopt, false, corpus);
    EXPECT_EQ(state.pending, M::roundStart) << "still within 12 seconds";
    SeaWordScheduler::advance(state, sheet, 2, at(12.5), std::nullopt, false, corpus);
    EXPECT_EQ(state.pending, std::nullopt);
    // No chance is drawn while a line is forbidden, so waiting and expiring leave the random
    // sequence where it was.
    EXPECT_EQ(state.draws, 0u);

    // afterRound raised while working waits at most 12 s; while idle 60 s.
    SeaWordSchedulerState idle(9);
    SeaWordContext sheetIdle = idleContext();
    sheetIdle.sheetOpen = true;
    SeaWordScheduler::advance(idle, sheetIdle, 2, at(0), M::afterRound, false, corpus);
    // The limit is inclusive: exactly 60 seconds keeps the moment and 61 drops it, just as 12 kept
    // it and 12.5 did not.
    SeaWordScheduler::advance(idle, sheetIdle, 2, at(60), std::nullopt, false, corpus);
    EXPECT_EQ(idle.pending, M::afterRound);
    SeaWordScheduler::advance(idle, sheetIdle, 2, at(61), std::nullopt, false, corpus);
    EXPECT_EQ(idle.pending, std::nullopt);

    // A clock set back before the pending moment drops it.
    SeaWordSchedulerState back(9);
    SeaWordScheduler::advance(back, sheetIdle, 2, at(100), M::afterRound, false, corpus);
    SeaWordScheduler::advance(back, sheetIdle, 2, at(99), std::nullopt, false, corpus);
    EXPECT_EQ(back.pending, std::nullopt);

    // A dismissal clears the pending moment.
    SeaWordSchedulerState dismissed(9);
    SeaWordScheduler::advance(dismissed, sheetIdle, 2, at(0), M::afterRound, false, corpus);
    SeaWordScheduler::noteDismissed(dismissed);
    EXPECT_EQ(dismissed.pending, std::nullopt);
    // The moment and its date are cleared together, since a date left behind would belong to no
    // moment.
    EXPECT_EQ(dismissed.pendingAt, std::nullopt);
}

TEST(SeaWordScheduler, ChanceRatesOverManySeeds)
{
    const SeaWordCorpus corpus = smallCorpus();
    struct Row {
        SeaWordFrequency frequency;
        M moment;
        P phase;
        double rate;
    };
    // At equal conditions rare halves the chance of moderate, as 0.5 and 0.25 for afterRound show.
    const std::vector<Row> rows{
        {SeaWordFrequency::moderate, M::afterRound, P::idle, 0.5},
        {SeaWordFrequency::rare, M::afterRound, P::idle, 0.25},
        {SeaWordFrequency::moderate, M::roundStart, P::working, 0.2},
        {SeaWordFrequency::rare, M::returning, P::returning, 0.175},
    };
    for (const Row& row : rows) {
        int shown = 0;
        // At a rate of 0.5 the standard deviation over 20000 trials is about 0.0035, so the
        // tolerance of 0.015 is more than four times that. The seeds are fixed, so the result does
        // not vary between runs.
        const int trials = 20000;
        for (int seed = 0; seed < trials; ++seed) {
            // A new state for each trial keeps the recent list and the minimum gap of one trial
            // out of the next.
            SeaWordSchedulerState state(static_cast<std::uint64_t>(seed) * 7919);
            SeaWordContext context = idleContext(row.frequency);
            context.phase = row.phase;
            // The single tick adds only 2 quiet seconds, far below any threshold, so a pick here
            // can come only from the event's chance.
            if (SeaWordScheduler::advance(state, context, 2, at(0), row.moment, false, corpus))
                ++shown;
        }
        EXPECT_NEAR(static_cast<double>(shown) / trials, row.rate, 0.015) << toString(row.moment);
    }
}

TEST(SeaWordScheduler, RecentLinesStayOut)
{
    SeaWordCorpus corpus({line("a", {M::rest}), line("b", {M::rest}), line("c", {M::rest})});
    // Three lines give a memory of 1, so only "c", the newest entry, is held back. "b" is older
    // and stays available.
    EXPECT_EQ(SeaWordScheduler::candidates(M::rest, {"c", "b"}, corpus).size(), 2u)
        << "memory of 1 with 3 lines";
    // Candidates keep the order of the corpus: "a" comes first and "b" second, whatever the order
    // of the recent list.
    EXPECT_EQ(SeaWordScheduler::candidates(M::rest, {"c", "b"}, corpus)[1].id, "b");
    SeaWordCorpus two({line("a", {M::rest}), line("b", {M::rest})});
    EXPECT_EQ(SeaWordScheduler::candidates(M::rest, {"a", "b"}, two).size(), 2u) << "no memory with 2 lines";
    EXPECT_TRUE(SeaWordScheduler::candidates(M::evening, {}, corpus).empty());

    // Repeated ids can exclude the whole pool: the line chosen longest ago is offered alone.
    SeaWordCorpus repeats({line("x", {M::rest}), line("y", {M::rest}), line("x", {M::rest})});
    const auto fallback = SeaWordScheduler::candidates(M::rest, {"x", "y"}, repeats);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].id, "y");

    // With 26 lines, 24 recent ones stay out, so a line does not come back within 24 picks.
    SeaWordCorpus many = smallCorpus(26);
    SeaWordSchedulerState state(11);
    std::vector<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        // Lies above any threshold, so even a tick of length 0 picks a line. The dates are 10000
        // seconds apart, well past the 480-second minimum gap.
        state.ambientSeconds = 1e9;
        const auto pick =
            SeaWordScheduler::advance(state, idleContext(), 0, at(i * 10000.0), std::nullopt, false, many);
        ASSERT_TRUE(pick);
        picked.push_back(pick->word.id);
    }
    for (std::size_t i = 0; i < picked.size(); ++i) {
        // Compares each pick with the 24 that follow it. The 25th may repeat, since by then the
        // line has left the memory.
        for (std::size_t j = i + 1; j < picked.size() && j <= i + 24; ++j)
            EXPECT_NE(picked[i], picked[j]) << i << " and " << j;
    }
    // The stored list may hold more ids than the 24 consulted, but it must not grow with the
    // number of picks.
    EXPECT_LE(state.recentIDs.size(), 32u);
}

TEST(SeaWordScheduler, SameSeedSameLinesAndGoldenSequence)
{
    const SeaWordCorpus corpus = smallCorpus();
    // Keeps one state and one clock across all six picks. Each search may last 20000 seconds,
    // longer than any moderate threshold, so every one of them ends in a line.
    auto run = [&](std::uint64_t seed) {
        SeaWordSchedulerState state(seed);
        std::vector<std::string> ids;
        double now = 0;
        for (int i = 0; i < 6; ++i) {
            if (auto pick = tickUntilPick(state, idleContext(), now, now + 20000, corpus))
                ids.push_back(pick->word.id);
        }
        return std::make_pair(ids, state.draws);
    };
    const auto first = run(2026);
    EXPECT_EQ(first, run(2026));
    // Four lines give a memory of 2, so "ambient-1" may return after two others. The list changes
    // with the order of the draws, of the corpus or of the candidates, so a failure here means
    // that existing seeds now produce different lines.
    EXPECT_EQ(first.first, (std::vector<std::string>{"ambient-1", "ambient-2", "ambient-3", "ambient-1",
                                                     "ambient-0", "ambient-3"}));
    // Six lines take 1 + 6 * 2 = 13 draws.
    EXPECT_EQ(first.second, 13u) << "one threshold draw, then a choice and a new threshold per line";
}

TEST(SeaWordScheduler, StateJsonRoundTripsAndRejectsUnknownMoments)
{
    // The largest 64-bit seed does not fit exactly in a double, so it comes back unchanged only if
    // JSON carries it as an integer.
    SeaWordSchedulerState state(std::numeric_limits<std::uint64_t>::max());
    state.draws = 12;
    state.ambientSeconds = 3.5;
    state.lastShownAt = kit::Date{123.25};
    state.recentIDs = {"a", "b"};
    state.pending = M::returning;
    state.pendingAt = kit::Date{-4};
    const kit::Json json = kit::toJson(state);
    EXPECT_EQ(json["lastShownAt"], 123.25) << "seconds since 2001, not a text";
    // An unset optional is left out instead of being written as null.
    EXPECT_FALSE(json.contains("ambientThreshold"));
    // Goes through encoded text and not just the in-memory value, so number formatting is covered
    // too, including the negative date and the fractions.
    EXPECT_EQ(kit::fromJson<SeaWordSchedulerState>(kit::parseJson(kit::encodeJson(json))), state);

    // The first text names an unknown moment, the second lacks ambientSeconds and the third has a
    // negative seed. Each is refused as a whole, so no partly filled state results.
    for (const char* bad : {R"({"seed":1,"draws":0,"ambientSeconds":0,"recentIDs":[],"pending":"noon"})",
                            R"({"seed":1,"draws":0,"recentIDs":[]})",
                            R"({"seed":-1,"draws":0,"ambientSeconds":0,"recentIDs":[]})"}) {
        EXPECT_THROW(kit::fromJson<SeaWordSchedulerState>(kit::parseJson(bad)), kit::JsonDecodingError)
            << bad;
    }
}
