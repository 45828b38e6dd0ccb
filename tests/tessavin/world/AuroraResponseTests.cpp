/*
 * Follows the aurora's shape from its inputs to what is shown. A shape of five values is computed
 * from declared time, presence or a relative signal. The feedback state turns timed samples into
 * such a signal with a count of sustained seconds, and lets both fade during a rest. The round
 * latch chooses declared time or EEG for a session id from the gate and the record, and the blend
 * cross-fades when the kind of input changes. Feedback state, latch and blend remember earlier
 * calls, so the order of updates matters in their tests.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/AuroraFeedbackState.hpp"
#include "tessavin/world/AuroraInputBlend.hpp"
#include "tessavin/world/AuroraResponse.hpp"
#include "tessavin/world/WorkingAuroraRound.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace {

using namespace tessavin;
using FPhase = AuroraFeedbackState::Phase;
using FSource = AuroraFeedbackState::Source;
using Round = WorkingAuroraInput::Round;
using Mode = WorkingAuroraInput::Mode;
using Input = AuroraInputBlend::Input;

using world_test::nan;

// The tolerance absorbs rounding in the weighted sums; where two shapes should come from the same
// numbers, the tests compare them with plain equality instead.
void expectShape(const AuroraResponse& r, double i, double reach, double folds, double chroma, double flow)
{
    EXPECT_NEAR(r.intensity, i, 1e-12);
    EXPECT_NEAR(r.reach, reach, 1e-12);
    EXPECT_NEAR(r.folds, folds, 1e-12);
    EXPECT_NEAR(r.chroma, chroma, 1e-12);
    EXPECT_NEAR(r.flow, flow, 1e-12);
}

bool withinUnit(const AuroraResponse& r)
{
    for (const double v : {r.intensity, r.reach, r.folds, r.chroma, r.flow}) {
        // Written as a negated range check so that NaN, for which both comparisons are false,
        // counts as outside.
        if (!(v >= 0 && v <= 1)) {
            return false;
        }
    }
    return true;
}

TEST(AuroraResponse, ShapesFromEachSource)
{
    const AuroraResponse neutral = AuroraResponse::relative(nan, 0);
    // A NaN signal with no sustained time and a declared round at its very start both give this
    // neutral shape.
    expectShape(neutral, 0.505, 0.45, 0.465, 0.53, 0.435);
    EXPECT_EQ(neutral, AuroraResponse::declared(0, 1500, false));
    expectShape(AuroraResponse::declared(1500, 1500, false), 0.755, 0.85, 0.785, 0.83, 0.785);
    // 9000 of 1500 s is six times the declared length, yet the shape equals the one at 1500 s: the
    // fraction stops at 1.
    expectShape(AuroraResponse::declared(9000, 1500, false), 0.755, 0.85, 0.785, 0.83, 0.785);

    // Declared lengths that are not positive give the neutral shape.
    for (const double declared : {0.0, -60.0, nan}) {
        EXPECT_EQ(AuroraResponse::declaredFraction(600, declared), 0);
        EXPECT_EQ(AuroraResponse::declared(600, declared, false), neutral);
    }
    EXPECT_EQ(AuroraResponse::declaredFraction(nan, 1500), 0);
    EXPECT_EQ(AuroraResponse::declaredFraction(750, 1500), 0.5);

    // Reduced motion moves in steps of a twentieth.
    EXPECT_EQ(AuroraResponse::declared(0.049 * 1500, 1500, true), AuroraResponse::declared(0, 1500, true));
    EXPECT_NE(AuroraResponse::declared(0.05 * 1500, 1500, true), AuroraResponse::declared(0, 1500, true));
    // On a step itself the stepped shape and the smooth one are the same.
    EXPECT_EQ(AuroraResponse::declared(0.05 * 1500, 1500, true),
              AuroraResponse::declared(0.05 * 1500, 1500, false));

    // Presence reaches only half the sustained weight, after five minutes.
    EXPECT_NEAR(AuroraResponse::presence(1, 300).intensity, 0.855, 1e-12);
    EXPECT_EQ(AuroraResponse::presence(1, 300), AuroraResponse::presence(1, 3000));
    // The relative signal saturates after 25 minutes.
    expectShape(AuroraResponse::relative(1, 1500), 0.98, 1.0, 1.0, 1.0, 1.0);
    // A signal of 5 acts as 1, and a huge time acts as 1500 s, so overlong input cannot push the
    // shape further.
    EXPECT_EQ(AuroraResponse::relative(5, 1e9), AuroraResponse::relative(1, 1500));
    // Negative and NaN times are treated alike.
    EXPECT_EQ(AuroraResponse::relative(0.5, -10), AuroraResponse::relative(0.5, nan));
}

TEST(AuroraResponse, MixingHoldsTheAmountToItsRange)
{
    const AuroraResponse a = AuroraResponse::relative(0, 0);
    const AuroraResponse b = AuroraResponse::relative(1, 1500);
    EXPECT_EQ(a.mixed(b, 0), a);
    // A NaN amount counts as 1, so a broken blend lands on the target instead of spreading NaN
    // through the shape. Amounts outside 0..1 go to the nearer end.
    EXPECT_EQ(a.mixed(b, nan), b);
    EXPECT_EQ(a.mixed(b, 7), b);
    EXPECT_EQ(a.mixed(b, -1), a);
    EXPECT_NEAR(a.mixed(b, 0.5).intensity, (a.intensity + b.intensity) / 2, 1e-12);
    // The sweep goes well past both ends of the signal and time ranges, and `s > 0` makes the
    // declared shape run with and without reduced motion.
    for (double s = -2; s <= 2; s += 0.25)
        for (double t = -600; t <= 4000; t += 350) {
            EXPECT_TRUE(withinUnit(AuroraResponse::relative(s, t)));
            EXPECT_TRUE(withinUnit(AuroraResponse::presence(s, t)));
            EXPECT_TRUE(withinUnit(AuroraResponse::declared(t, 1500, s > 0)));
        }
}

// One feedback update per row; the state after it.
struct FeedbackStep {
    double at;
    FPhase phase;
    std::optional<double> sampleEnd;
    std::optional<double> signal;
    bool elevated;
    FSource source;
    double relative;
    double sustained;
};

void play(const std::vector<FeedbackStep>& steps, const char* name)
{
    // One state runs through all the rows, so a row's expected values depend on the rows before
    // it.
    AuroraFeedbackState state;
    for (const FeedbackStep& s : steps) {
        state.update(s.at, s.phase, true, s.sampleEnd, s.signal, s.elevated);
        EXPECT_EQ(state.source(), s.source) << name << " at " << s.at;
        EXPECT_NEAR(state.relativeSignal(), s.relative, 1e-12) << name << " at " << s.at;
        EXPECT_NEAR(state.sustainedSeconds(), s.sustained, 1e-9) << name << " at " << s.at;
    }
}

TEST(AuroraFeedbackState, TimelinesOfWorkSamples)
{
    const auto W = FPhase::work;
    // Sustained time is the sum of the gaps between elevated samples. The first sample has nothing
    // before it and counts 0; the next two add 2.5 s each.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {12.5, W, 12.5, 0.65, true, FSource::live, 0.65, 2.5},
          {15.0, W, 15.0, 0.65, true, FSource::live, 0.65, 5.0}},
         "elevated samples 2.5 s apart add up");
    // One tenth of a second more is too long a gap, so the sample is still live but begins a new
    // stretch at 0.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {12.6, W, 12.6, 0.65, true, FSource::live, 0.65, 0}},
         "2.6 s apart restart the count");
    // Going neutral also drops the stretch: the sample at 12.0 is only 1 s after the last good
    // one, yet the count starts from 0 and not from 2.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {11.0, W, 11.0, 0.65, true, FSource::live, 0.65, 1},
          {11.5, W, 11.7, 0.65, true, FSource::neutral, 0.5, 0},
          {12.0, W, 12.0, 0.65, true, FSource::live, 0.65, 0}},
         "a sample 0.2 s in the future makes the state neutral");
    // The count follows the ends of the samples, not the clock: 10.7 - 10.0 gives 0.7 although the
    // update comes at 10.65.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {10.6, W, 10.6, 0.65, true, FSource::live, 0.65, 0.6},
          {10.65, W, 10.7, 0.65, true, FSource::live, 0.65, 0.7}},
         "0.05 s in the future is still usable");
    // The sample ended at 10.4 and the clock says 13.0. Age is judged against the clock, so a
    // sample close to the previous one can still be too old.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {13.0, W, 10.4, 0.65, true, FSource::neutral, 0.5, 0}},
         "a sample 2.6 s in the past makes the state neutral");
    // At 11.5 the sample from 11.0 comes again and the count stays at 1. At 12.0 it comes once
    // more, now not elevated, which sets the count to 0, so the new elevated sample of 12.0 has no
    // stretch to extend.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {11.0, W, 11.0, 0.65, true, FSource::live, 0.65, 1},
          {11.5, W, 11.0, 0.65, true, FSource::live, 0.65, 1},
          {12.0, W, 11.0, 0.5, false, FSource::live, 0.5, 0},
          {12.5, W, 12.0, 0.65, true, FSource::live, 0.65, 0}},
         "the same sample again never extends, and may end, the stretch");
    // The sample of 10.5 is just 1 s old at 11.5, recent enough by age. It is refused because a
    // sample of 11.0 has already been taken.
    play({{10.0, W, 10.0, 0.65, true, FSource::live, 0.65, 0},
          {11.0, W, 11.0, 0.65, true, FSource::live, 0.65, 1},
          {11.5, W, 10.5, 0.65, true, FSource::neutral, 0.5, 0}},
         "an older sample after a newer one");
    // The signal of 2.0 is held to 1.0. Its sample is elevated but follows one that was not, so it
    // opens a stretch and counts 0.
    play({{10.0, W, 10.0, 0.35, false, FSource::live, 0.35, 0},
          {11.0, W, 11.0, 2.0, true, FSource::live, 1.0, 0},
          {12.0, W, std::nullopt, 0.65, true, FSource::neutral, 0.5, 0},
          {13.0, W, 13.0, nan, true, FSource::neutral, 0.5, 0}},
         "signals are clamped; missing or non-finite samples are neutral");
}

TEST(AuroraFeedbackState, SustainedSecondsNeverExceedAnHour)
{
    AuroraFeedbackState state;
    // Samples 2 s apart form one unbroken stretch of 4000 s, so without the cap the count would
    // pass 3600 on the way.
    for (double t = 0; t <= 4000; t += 2) {
        state.update(t, FPhase::work, true, t, 0.65, true);
        ASSERT_LE(state.sustainedSeconds(), 3600);
    }
    EXPECT_EQ(state.sustainedSeconds(), 3600);
}

TEST(AuroraFeedbackState, AfterglowHoldsThenFadesIntoTheRest)
{
    const auto W = FPhase::work;
    const auto R = FPhase::rest;
    // Elevated samples every 2 s for the 600 s up to `lastValid`, which leaves a sustained count
    // of 600. The small margin in the loop's end lets in the sample at `lastValid` itself.
    const auto build = [](double lastValid) {
        AuroraFeedbackState s;
        for (double t = lastValid - 600; t <= lastValid + 1e-9; t += 2) {
            s.update(t, FPhase::work, true, t, 0.65, true);
        }
        return s;
    };
    // `k` is the share of the work signal and of its sustained time that is still left at
    // `restAt`.
    struct Row {
        double restAt;
        FSource source;
        double k;
    };
    // Last sample at 1000: full strength for 30 s, then a straight fall to nothing over 90 s. At
    // 1075 this leaves 1 - 45/90 = 0.5, so the signal is 0.5 + 0.5 · 0.15 = 0.575 and the
    // sustained time 300 s. At 1120 the state is neutral.
    for (const Row row : {Row{1000.5, FSource::recentWork, 1}, Row{1030, FSource::recentWork, 1},
                          Row{1040, FSource::recentWork, 1 - 10.0 / 90}, Row{1075, FSource::recentWork, 0.5},
                          Row{1119.9, FSource::recentWork, 1 - 89.9 / 90}, Row{1120, FSource::neutral, 0}}) {
        // Built anew for each row, since the update changes the state and would affect the next
        // row.
        AuroraFeedbackState s = build(1000);
        const double sustained = s.sustainedSeconds();
        ASSERT_EQ(sustained, 600);
        s.update(row.restAt, R, true, std::nullopt, std::nullopt, false);
        EXPECT_EQ(s.source(), row.source) << row.restAt;
        EXPECT_NEAR(s.relativeSignal(), 0.5 + row.k * 0.15, 1e-12) << row.restAt;
        EXPECT_NEAR(s.sustainedSeconds(), row.k * sustained, 1e-9) << row.restAt;
    }

    // A sample that made the state neutral forgets the afterglow; so does idle, and a clock before the
    // sample.
    AuroraFeedbackState forgotten = build(1000);
    forgotten.update(1001, W, true, 1001.2, 0.65, true);
    forgotten.update(1010, R, true, std::nullopt, std::nullopt, false);
    EXPECT_EQ(forgotten.source(), FSource::neutral);

    AuroraFeedbackState early = build(1000);
    early.update(999, R, true, std::nullopt, std::nullopt, false);
    EXPECT_EQ(early.source(), FSource::neutral);

    AuroraFeedbackState viaIdle = build(1000);
    viaIdle.update(1001, FPhase::idle, true, std::nullopt, std::nullopt, false);
    viaIdle.update(1002, R, true, std::nullopt, std::nullopt, false);
    EXPECT_EQ(viaIdle.source(), FSource::neutral);

    AuroraFeedbackState off = build(1000);
    // Switching the feedback off, or passing a clock that is not finite, leaves the state equal to
    // a new one, with no trace of the 600 s before.
    off.update(1001, R, false, std::nullopt, std::nullopt, false);
    EXPECT_EQ(off, AuroraFeedbackState());
    AuroraFeedbackState badClock = build(1000);
    badClock.update(nan, R, true, std::nullopt, std::nullopt, false);
    EXPECT_EQ(badClock, AuroraFeedbackState());

    // Back to work after the rest starts a fresh stretch.
    AuroraFeedbackState again = build(1000);
    again.update(1010, R, true, std::nullopt, std::nullopt, false);
    // The sample at 1500 comes 500 s after the last work sample, so it opens a stretch at 0 and
    // the earlier 600 s are not taken up again.
    again.update(1500, W, true, 1500, 0.65, true);
    EXPECT_EQ(again.sustainedSeconds(), 0);
}

// Without an id the snapshot has no session and no round. With one, the round carries the
// session's id, and 25 minutes of work give the declared length of 1500 s seen in the latch test.
SessionSnapshot record(SessionPhase phase, std::optional<kit::UUID> id, double workSeconds,
                       std::optional<SessionPhase> previous = std::nullopt)
{
    SessionSnapshot s;
    s.phase = phase;
    s.previousPhase = previous;
    s.sessionID = id;
    s.cycleWorkMinutes = 25;
    if (id) {
        WorkSessionRecord round;
        round.id = *id;
        round.dayKey = "2026-10-01";
        round.workSeconds = workSeconds;
        s.workSessions.push_back(round);
    }
    return s;
}

TEST(WorkingAuroraInput, RoundStateFromTheRecord)
{
    using P = SessionPhase;
    // Returns an optional so that the result can stand in a row next to `std::nullopt`.
    const auto checkpoint = [](P phase, std::optional<P> previous) {
        ResetCheckpoint c;
        c.phase = phase;
        c.previousPhase = previous;
        return std::optional(c);
    };
    struct Row {
        P phase;
        std::optional<P> previous;
        std::optional<ResetCheckpoint> checkpoint;
        Round expected;
    };
    // A paused record counts as held just when the phase before it was working or wrap-up. While
    // resetting, the record's own previous phase is ignored and the checkpoint decides by the same
    // rule: a checkpoint paused out of wrap-up is held, one paused out of a rest is not, and
    // without a checkpoint there is no round.
    const std::vector<Row> rows = {
        {P::working, std::nullopt, std::nullopt, Round::running},
        {P::wrapUp, std::nullopt, std::nullopt, Round::running},
        {P::paused, P::working, std::nullopt, Round::held},
        {P::paused, P::wrapUp, std::nullopt, Round::held},
        {P::paused, P::resting, std::nullopt, Round::none},
        {P::paused, std::nullopt, std::nullopt, Round::none},
        {P::resetting, P::working, std::nullopt, Round::none},
        {P::resetting, std::nullopt, checkpoint(P::working, std::nullopt), Round::held},
        {P::resetting, std::nullopt, checkpoint(P::paused, P::wrapUp), Round::held},
        {P::resetting, std::nullopt, checkpoint(P::paused, P::resting), Round::none},
        {P::resetting, std::nullopt, checkpoint(P::resting, std::nullopt), Round::none},
        {P::idle, std::nullopt, std::nullopt, Round::none},
        {P::resting, std::nullopt, std::nullopt, Round::none},
        {P::returning, std::nullopt, std::nullopt, Round::none},
        {P::ended, std::nullopt, std::nullopt, Round::none},
    };
    for (const Row& row : rows) {
        SessionSnapshot s;
        s.phase = row.phase;
        s.previousPhase = row.previous;
        s.resetCheckpoint = row.checkpoint;
        EXPECT_EQ(WorkingAuroraInput::round(s), row.expected) << toString(row.phase);
    }
}

TEST(WorkingAuroraInput, ResolveAndModeAtStart)
{
    WorldFeedbackGate gate{WorldInputPolicy::eeg, true, WorldFeedbackGate::Phase::work, true};
    EXPECT_EQ(WorkingAuroraInput::modeAtStart(gate), Mode::eeg);
    // The policy stays on EEG throughout; synthetic input, or `museInUse` being false, is each
    // enough to start a round as declared. The first is undone before the second is set, so each
    // is checked alone.
    gate.syntheticInput = true;
    EXPECT_EQ(WorkingAuroraInput::modeAtStart(gate), Mode::declared);
    gate.syntheticInput = false;
    gate.museInUse = false;
    EXPECT_EQ(WorkingAuroraInput::modeAtStart(gate), Mode::declared);

    // These two gates differ in their last flag, and the last check shows that this flag alone
    // silences a running declared round.
    const WorldFeedbackGate follows{WorldInputPolicy::eeg, true, WorldFeedbackGate::Phase::work, true};
    const WorldFeedbackGate ignores{WorldInputPolicy::eeg, true, WorldFeedbackGate::Phase::work, false};
    using W = WorkingAuroraInput;
    // Declared input carries on while the round is held, but EEG input gives nothing then. With no
    // round at all, declared mode gives nothing either.
    EXPECT_EQ(W::resolve(Mode::declared, follows, Round::running, 60, 1500), W::declared(60, 1500));
    EXPECT_EQ(W::resolve(Mode::declared, follows, Round::held, 60, 1500), W::declared(60, 1500));
    EXPECT_EQ(W::resolve(Mode::eeg, follows, Round::running, 60, 1500), W::eeg());
    EXPECT_EQ(W::resolve(Mode::eeg, follows, Round::held, 60, 1500), W::none());
    EXPECT_EQ(W::resolve(Mode::declared, follows, Round::none, 60, 1500), W::none());
    EXPECT_EQ(W::resolve(Mode::declared, ignores, Round::running, 60, 1500), W::none());
}

TEST(WorkingAuroraRound, LatchesOncePerRoundAndNeverStepsBack)
{
    const kit::UUID first = *kit::UUID::parse("11111111-1111-1111-1111-111111111111");
    const kit::UUID second = *kit::UUID::parse("22222222-2222-2222-2222-222222222222");
    // The two gates differ in their policy alone, so a different mode below comes from the policy
    // or from what was latched.
    WorldFeedbackGate natural{WorldInputPolicy::natural, true, WorldFeedbackGate::Phase::work, true};
    WorldFeedbackGate eeg = natural;
    eeg.policy = WorldInputPolicy::eeg;

    WorkingAuroraRound latch;
    latch.observe(natural, record(SessionPhase::working, first, 60));
    EXPECT_EQ(latch.latched, Mode::declared);
    // EEG enabled mid-round: the round stays declared.
    latch.observe(eeg, record(SessionPhase::working, first, 120));
    EXPECT_EQ(latch.mode(eeg, record(SessionPhase::working, first, 120)), Mode::declared);
    EXPECT_EQ(latch.input(eeg, record(SessionPhase::working, first, 120)),
              WorkingAuroraInput::declared(120, 1500));
    // Counted seconds that drop (an edited round) are raised to the peak seen.
    EXPECT_EQ(latch.input(eeg, record(SessionPhase::working, first, 90)),
              WorkingAuroraInput::declared(120, 1500));
    // Paused: held, still declared.
    EXPECT_EQ(latch.input(eeg, record(SessionPhase::paused, first, 120, SessionPhase::working)),
              WorkingAuroraInput::declared(120, 1500));

    // A new round latches afresh.
    latch.observe(eeg, record(SessionPhase::working, second, 0));
    // A different session id replaces the latched round, its mode and its peak together. If the
    // peak stayed, the 120 s of the first round would show up in the new one.
    EXPECT_EQ(latch.roundID, second);
    EXPECT_EQ(latch.latched, Mode::eeg);
    EXPECT_EQ(latch.peakCountedSeconds, 0);
    EXPECT_EQ(latch.input(eeg, record(SessionPhase::working, second, 30)), WorkingAuroraInput::eeg());
    EXPECT_EQ(latch.input(eeg, record(SessionPhase::paused, second, 30, SessionPhase::working)),
              WorkingAuroraInput::none());

    // Without a session id the mode follows the gate at once, and nothing is latched.
    const SessionSnapshot loose = record(SessionPhase::working, std::nullopt, 0);
    EXPECT_EQ(latch.mode(natural, loose), Mode::declared);
    EXPECT_EQ(latch.mode(eeg, loose), Mode::eeg);
    // A copy is used so that the whole latch can be compared with its earlier value; a change to
    // its id, mode or peak would show.
    WorkingAuroraRound untouched = latch;
    untouched.observe(natural, loose);
    // This record has another session id but is idle, and an idle record must not replace the
    // latched round.
    untouched.observe(natural, record(SessionPhase::idle, first, 10));
    EXPECT_EQ(untouched, latch);

    // The declared length falls back to the settings when the round has none of its own.
    SessionSnapshot fromSettings = record(SessionPhase::working, first, 60);
    fromSettings.cycleWorkMinutes.reset();
    WorkingAuroraRound fresh;
    // 40 minutes is the work length in a default snapshot's settings. Nothing has been observed by
    // this latch, so the mode comes straight from the gate.
    EXPECT_EQ(fresh.input(natural, fromSettings), WorkingAuroraInput::declared(60, 40 * 60));
    // A NaN count reads as 0. The 60 s passed just before do not return as a peak, since this
    // latch has not observed the round.
    fromSettings.workSessions[0].workSeconds = nan;
    EXPECT_EQ(fresh.input(natural, fromSettings), WorkingAuroraInput::declared(0, 40 * 60));
}

TEST(AuroraInputBlend, CrossFadesOverTwelveSecondsBetweenFadingKinds)
{
    const AuroraResponse a = AuroraResponse::declared(1500, 1500, false);
    const AuroraResponse b = AuroraResponse::relative(0.5, 0);
    AuroraInputBlend blend;
    EXPECT_EQ(blend.update(Input::declared, a, 100, false), a) << "the first response shows at once";

    struct Row {
        double at;
        double u;
    };
    // `u` is the share of the 12 s that has passed since the change at 100: 103 gives 3/12 = 0.25.
    // The -1 marks the update that starts the fade.
    const std::vector<Row> timeline = {{100, -1},          {103, 0.25}, {106, 0.5},
                                       {111.9, 11.9 / 12}, {112, 1},    {115, 1}};
    for (const Row& row : timeline) {
        const AuroraResponse shown = blend.update(Input::rest, b, row.at, false);
        if (row.u < 0) {
            EXPECT_EQ(shown, a) << "the fade starts where the old response stood";
            continue;
        }
        // A smooth step, slow at both ends: at u = 0.25 it is 0.0625 · 2.5 = 0.156, so the
        // intensity has covered about 16% of the distance.
        const double s = row.u * row.u * (3 - 2 * row.u);
        if (row.u >= 1) {
            EXPECT_EQ(shown, b) << row.at;
            // The stored start is dropped when the fade is over, and later updates give the target
            // directly.
            EXPECT_FALSE(blend.from);
        } else {
            EXPECT_NEAR(shown.intensity, a.intensity + s * (b.intensity - a.intensity), 1e-12) << row.at;
        }
    }
}

TEST(AuroraInputBlend, SwitchesAtOnceWhenAFadeCannotRun)
{
    const AuroraResponse a = AuroraResponse::declared(1500, 1500, false);
    const AuroraResponse b = AuroraResponse::relative(0.5, 0);
    struct Row {
        const char* name;
        Input from;
        Input to;
        double at;
        bool reduced;
    };
    // In each case the new response must appear on the first update after the change, where a
    // running fade would still show the old one.
    for (const Row row : {Row{"to off", Input::declared, Input::off, 10, false},
                          Row{"to manual", Input::eeg, Input::manual, 10, false},
                          Row{"from manual", Input::manual, Input::presence, 10, false},
                          Row{"reduced motion", Input::declared, Input::rest, 10, true},
                          Row{"clock not finite", Input::declared, Input::rest, nan, false}}) {
        AuroraInputBlend blend;
        blend.update(row.from, a, 0, false);
        EXPECT_EQ(blend.update(row.to, b, row.at, row.reduced), b) << row.name;
        EXPECT_FALSE(blend.from) << row.name;
    }

    // A clock that runs backwards during a fade ends it on the target.
    AuroraInputBlend blend;
    blend.update(Input::declared, a, 100, false);
    EXPECT_NE(blend.update(Input::rest, b, 100, false), b);
    EXPECT_EQ(blend.update(Input::rest, b, 99, false), b);
    EXPECT_FALSE(blend.from);
}

} // namespace
