/*
 * Drives a biofeedback session through hand-picked clock values and checks how each stretch of
 * time is booked. A test starts a session, feeds it ticks that carry an optional measurement, and
 * reads the counters live or from the summary that stop returns. The time between two ticks lands
 * in the received, valid and interpreted totals, under a named reason, or both, depending on the
 * measurements at its two ends and its length. The last two tests leave the clock aside and cover
 * how a measurement is normalised on construction and how a stored summary is read from and
 * written to JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "kit/foundation/Json.hpp"
#include "tessavin/headband/BiofeedbackSession.hpp"

using tessavin::BiofeedbackMeasurement;
using tessavin::BiofeedbackMode;
using tessavin::BiofeedbackSession;
using tessavin::BiofeedbackSummary;

namespace {

// Ends up in the summary's startedAt. Elapsed time comes from the separate clock passed to start
// and tick, which begins at 0, 10 or 1000 here.
const kit::Date startDate{800'000'000};

// The values go by position: quality valid, bpm, stillness, received, interpretable, reason. A
// stretch between two of these counts as interpreted even when neither bpm nor stillness is given.
BiofeedbackMeasurement interpretable(std::optional<double> bpm = std::nullopt,
                                     std::optional<double> stillness = std::nullopt)
{
    return {true, bpm, stillness, true, true, std::nullopt};
}

BiofeedbackMeasurement notReceived(std::string reason)
{
    return {false, std::nullopt, std::nullopt, false, false, std::move(reason)};
}

double reasonTotal(const std::map<std::string, double>& reasons)
{
    // The start value has to be 0.0. With an int 0 the running sum would be an int, and 0.5 would
    // be cut to 0.
    return std::accumulate(reasons.begin(), reasons.end(), 0.0,
                           [](double sum, const auto& entry) { return sum + entry.second; });
}

// The accounting identities that hold for every signal mode.
void expectBalanced(const BiofeedbackSummary& summary)
{
    EXPECT_NEAR(summary.validSeconds + summary.invalidSeconds, summary.duration, 1e-9);
    EXPECT_LE(summary.interpretedSeconds, summary.validSeconds + 1e-9);
    EXPECT_LE(summary.validSeconds, summary.receivedSeconds + 1e-9);
    // Reasons also cover valid time that was not interpreted. In the "not yet calibrated" row 1.5
    // s elapse with 1 s valid and 0 interpreted, so the reasons add up to 0.5 + 1 = 1.5.
    EXPECT_NEAR(reasonTotal(summary.reasonSeconds), summary.duration - summary.interpretedSeconds, 1e-9);
}

} // namespace

TEST(BiofeedbackSession, FiveMinuteMindSessionCountsAllButTheWarmUp)
{
    BiofeedbackSession session(2.5);
    ASSERT_TRUE(session.start(BiofeedbackMode::mind, 300, startDate, 1000));
    EXPECT_FALSE(session.start(BiofeedbackMode::body, 60, startDate, 1000)); // one at a time
    // Steps of 0.5 are exact in binary, so the totals can be compared for equality. The 600th
    // tick, at 1300, fills the 300 s; the one at 1300.5 is past the end and must add nothing.
    for (double t = 1000.5; t <= 1300.5; t += 0.5)
        session.tick(t, interpretable(64));
    EXPECT_TRUE(session.isComplete());
    EXPECT_EQ(session.remainingSeconds(), 0);
    const auto summary = session.stop(1301);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->duration, 300);
    EXPECT_EQ(summary->plannedDuration, 300);
    EXPECT_TRUE(summary->completed);
    EXPECT_EQ(summary->validSeconds, 299.5);
    EXPECT_EQ(summary->receivedSeconds, 299.5);
    EXPECT_EQ(summary->interpretedSeconds, 299.5);
    EXPECT_EQ(summary->reasonSeconds, (std::map<std::string, double>{{"warmingUp", 0.5}}));
    EXPECT_EQ(summary->meanBPM, 64);
    EXPECT_FALSE(summary->meanStillness);
    EXPECT_EQ(summary->algorithmVersion, "biofeedback-time-coverage-2");
    EXPECT_EQ(summary->startedAt, startDate);
    expectBalanced(*summary);
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(session.mode(), BiofeedbackMode::mind); // the last session stays readable
    EXPECT_FALSE(session.stop(1302));
}

TEST(BiofeedbackSession, StretchesAreBookedByWhatBothEndsSaw)
{
    const auto noisy = BiofeedbackMeasurement(false, std::nullopt, std::nullopt, true, false, "artifact");
    // Passes the quality check but is not interpretable, and brings no reason; the session
    // supplies the "uncalibrated" label itself.
    const auto uncalibrated = BiofeedbackMeasurement(true, 60, 1, true, false, std::nullopt);
    struct Row {
        const char* name;
        // An empty optional is a tick without any measurement, as opposed to a measurement flagged
        // as not received.
        std::optional<BiofeedbackMeasurement> first;
        double gap;
        std::optional<BiofeedbackMeasurement> second;
        std::map<std::string, double> reasons;
        double received;
        double valid;
        double interpreted;
    };
    // Each row: a tick at +0.5 with `first`, then one at +0.5 + gap with `second`. The first stretch is
    // always a warm-up (there is no previous measurement) unless the first tick brings none.
    const std::vector<Row> rows{
        {"three second gap",
         interpretable(),
         3,
         interpretable(),
         {{"warmingUp", 0.5}, {"streamGap", 3}},
         0,
         0,
         0},
        {"no data", interpretable(), 1, std::nullopt, {{"warmingUp", 0.5}, {"noData", 1}}, 0, 0, 0},
        {"bridge lost",
         interpretable(),
         1,
         notReceived("disconnected"),
         {{"warmingUp", 0.5}, {"disconnected", 1}},
         0,
         0,
         0},
        {"lost without reason",
         interpretable(),
         1,
         BiofeedbackMeasurement(false, {}, {}, false, false, {}),
         {{"warmingUp", 0.5}, {"noData", 1}},
         0,
         0,
         0},
        {"back after a loss",
         notReceived("disconnected"),
         1,
         interpretable(),
         {{"disconnected", 1.5}},
         0,
         0,
         0},
        {"quality rejected now", interpretable(), 1, noisy, {{"warmingUp", 0.5}, {"artifact", 1}}, 1, 0, 0},
        {"quality rejected before",
         noisy,
         1,
         interpretable(),
         {{"warmingUp", 0.5}, {"artifact", 1}},
         1,
         0,
         0},
        {"not yet calibrated",
         interpretable(),
         1,
         uncalibrated,
         {{"warmingUp", 0.5}, {"uncalibrated", 1}},
         1,
         1,
         0},
        {"all good", interpretable(), 1, interpretable(), {{"warmingUp", 0.5}}, 1, 1, 1},
    };
    // A new session per row keeps totals from carrying over. In "back after a loss" the first tick
    // books 0.5 s as disconnected and the second adds 1 s to the same reason, because the earlier
    // end was not received.
    for (const auto& row : rows) {
        BiofeedbackSession session(2.5);
        ASSERT_TRUE(session.start(BiofeedbackMode::mind, 60, startDate, 10));
        session.tick(10.5, row.first);
        session.tick(10.5 + row.gap, row.second);
        EXPECT_EQ(session.reasonSeconds(), row.reasons) << row.name;
        EXPECT_EQ(session.receivedSeconds(), row.received) << row.name;
        EXPECT_EQ(session.validSeconds(), row.valid) << row.name;
        EXPECT_EQ(session.interpretedSeconds(), row.interpreted) << row.name;
        EXPECT_EQ(session.elapsedSeconds(), 0.5 + row.gap) << row.name;
    }
}

TEST(BiofeedbackSession, PauseResumeAndABackwardClock)
{
    BiofeedbackSession session(2.5);
    ASSERT_TRUE(session.start(BiofeedbackMode::heart, 120, startDate, 0));
    session.tick(1, interpretable(60));
    session.tick(2, interpretable(70));
    session.pause(3); // the second since the last tick was not watched
    EXPECT_TRUE(session.isPaused());
    session.tick(50, interpretable(80)); // paused: nothing counts
    session.resume(100);
    session.tick(101, interpretable(80)); // no previous measurement after a resume
    session.tick(102, interpretable(80));
    // Two seconds up to the second tick, one up to the pause and two after the resume. The 97 s
    // between the pause at 3 and the resume at 100 are left out.
    EXPECT_EQ(session.elapsedSeconds(), 5);
    EXPECT_EQ(session.reasonSeconds(), (std::map<std::string, double>{{"warmingUp", 2}, {"unobserved", 1}}));

    // A pause long after the last tick is a gap, not an unobserved second.
    session.pause(106);
    // From the tick at 102 to the pause at 106 is 4 s, above the 2.5 s limit; the 1 s before the
    // earlier pause was below it.
    EXPECT_EQ(session.reasonSeconds().at("streamGap"), 4);

    // The clock going backwards pauses instead of counting negative time; a resume carries on.
    session.resume(200);
    session.tick(199, interpretable(80));
    EXPECT_TRUE(session.isPaused());
    EXPECT_EQ(session.elapsedSeconds(), 9);
    session.resume(300);
    session.tick(301, interpretable(80));
    session.tick(302, interpretable(80));
    const auto summary = session.stop(302);
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary->completed);
    EXPECT_EQ(summary->duration, 11);
    EXPECT_EQ(summary->validSeconds, 3);
    // (60 + 70) / 2 over the first second, then 80 for two more.
    EXPECT_NEAR(*summary->meanBPM, (65.0 + 80 + 80) / 3, 1e-12);
    expectBalanced(*summary);
}

TEST(BiofeedbackSession, TimeOnlyModesAndRefusedCalls)
{
    for (auto mode : {BiofeedbackMode::breath, BiofeedbackMode::timer}) {
        BiofeedbackSession session(2.5);
        ASSERT_TRUE(session.start(mode, 10, startDate, 0));
        session.tick(4, interpretable(60, 1)); // a gap, but only time counts
        // 4 s are counted so far. Of the 16 s up to this call just the 6 left of the planned 10
        // count, so stop itself can complete a session.
        const auto summary = session.stop(20);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->duration, 10);
        EXPECT_TRUE(summary->completed);
        // One sum checks four counters, provided none is negative. Valid plus invalid is 0 here,
        // not the duration, so expectBalanced does not fit these modes.
        EXPECT_EQ(summary->validSeconds + summary->invalidSeconds + summary->receivedSeconds +
                      summary->interpretedSeconds,
                  0);
        EXPECT_TRUE(summary->reasonSeconds.empty());
        EXPECT_FALSE(summary->meanBPM);
        EXPECT_FALSE(summary->meanStillness);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // If NaN were kept as the limit, a plain "gap > limit" would be false for any gap and the 3 s
    // gap below would go unnoticed.
    BiofeedbackSession session(nan); // falls back to 2.5
    // Refused in turn: zero length, infinite length, a negative clock value and a NaN date. The
    // object stays idle and can still be started afterwards.
    EXPECT_FALSE(session.start(BiofeedbackMode::mind, 0, startDate, 0));
    EXPECT_FALSE(session.start(BiofeedbackMode::mind, infinity, startDate, 0));
    EXPECT_FALSE(session.start(BiofeedbackMode::mind, 60, startDate, -1));
    EXPECT_FALSE(session.start(BiofeedbackMode::mind, 60, kit::Date{nan}, 0));
    EXPECT_FALSE(session.isRunning());
    EXPECT_FALSE(session.stop(1));
    ASSERT_TRUE(session.start(BiofeedbackMode::body, 60, startDate, 0));
    session.tick(0.5, interpretable(std::nullopt, 1));
    session.tick(3.5, interpretable(std::nullopt, 0)); // 3 s > 2.5 s
    EXPECT_EQ(session.reasonSeconds().at("streamGap"), 3);

    // A finished session cannot be resumed.
    BiofeedbackSession finished(2.5);
    ASSERT_TRUE(finished.start(BiofeedbackMode::mind, 1, startDate, 0));
    finished.tick(0.5, interpretable());
    // 1.5 s have passed since the last tick, but 0.5 s is left of the planned 1, so elapsed time
    // ends at 1.
    finished.tick(2, interpretable());
    finished.pause(2);
    finished.resume(3);
    EXPECT_TRUE(finished.isPaused());
    EXPECT_EQ(finished.elapsedSeconds(), 1);
}

TEST(BiofeedbackMeasurement, CreatorNormalises)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not being received overrides the other two flags, although both are passed as true.
    const BiofeedbackMeasurement notReceivedButValid(true, 60, 0.5, false, true, "  \n");
    EXPECT_FALSE(notReceivedButValid.qualityValid);
    EXPECT_FALSE(notReceivedButValid.interpretable);
    EXPECT_FALSE(notReceivedButValid.reason);
    // A NaN bpm and a stillness above 1 are dropped, not clamped. The omitted received flag comes
    // out true for this valid measurement.
    const BiofeedbackMeasurement defaulted(true, nan, 1.5, std::nullopt, true, " motion\t");
    EXPECT_TRUE(defaulted.received);
    EXPECT_TRUE(defaulted.interpretable);
    EXPECT_FALSE(defaulted.bpm);
    EXPECT_FALSE(defaulted.stillness);
    EXPECT_EQ(defaulted.reason, "motion");
    EXPECT_FALSE(BiofeedbackMeasurement(false, 0, -0.1, true, true, "none").reason);
    EXPECT_FALSE(BiofeedbackMeasurement(false, 0, -0.1, true, true, "none").bpm);
    EXPECT_EQ(BiofeedbackMeasurement(true, 1, 0, true, false, {}).stillness, 0);
}

TEST(BiofeedbackSummary, LegacySummariesReadWithDerivedCoverage)
{
    // The default of -1 leaves interpretedSeconds out of the JSON; 0 or more writes it.
    auto legacy = [](const std::string& mode, double interpreted = -1) {
        kit::Json json = {{"id", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
                          {"startedAt", 700000000.5},
                          {"duration", 300},
                          {"plannedDuration", 300},
                          {"mode", mode},
                          {"validSeconds", 250},
                          {"invalidSeconds", 50},
                          {"completed", true},
                          {"algorithmVersion", "biofeedback-v1"}};
        if (interpreted >= 0)
            json["interpretedSeconds"] = interpreted;
        return kit::fromJson<BiofeedbackSummary>(json);
    };
    const auto mind = legacy("mind");
    // Received time falls back to the 250 valid seconds. With interpreted time read as 0, the
    // reason gets 300 - 0 = 300, not just the 50 invalid seconds.
    EXPECT_EQ(mind.receivedSeconds, 250);
    EXPECT_EQ(mind.interpretedSeconds, 0);
    EXPECT_EQ(mind.reasonSeconds, (std::map<std::string, double>{{"legacyUnclassified", 300}}));
    EXPECT_EQ(mind.algorithmVersion, "biofeedback-v1");
    EXPECT_EQ(mind.startedAt.seconds, 700000000.5);
    // 300 - 300 leaves nothing to explain, and the map stays empty instead of holding a zero
    // entry.
    EXPECT_TRUE(legacy("mind", 300).reasonSeconds.empty());
    // Time-only modes get no received time, even though this record states 250 valid seconds.
    EXPECT_EQ(legacy("timer").receivedSeconds, 0);
    EXPECT_TRUE(legacy("breath").reasonSeconds.empty());

    // Written back, it carries every key; means stay absent when there were none.
    const auto written = kit::toJson(mind);
    for (const char* key : {"receivedSeconds", "interpretedSeconds", "reasonSeconds"})
        EXPECT_TRUE(written.contains(key)) << key;
    EXPECT_FALSE(written.contains("meanBPM"));
    EXPECT_FALSE(written.contains("meanStillness"));
    EXPECT_TRUE(written["startedAt"].is_number());
    EXPECT_EQ(kit::fromJson<BiofeedbackSummary>(written), mind);

    auto withMean = mind;
    withMean.meanBPM = 61.5;
    EXPECT_EQ(kit::fromJson<BiofeedbackSummary>(kit::parseJson(kit::encodeJson(kit::toJson(withMean)))),
              withMean);

    // These keys have no fallback, so a record lacking one must fail to decode. Each pass erases
    // from a fresh copy, which keeps the other keys present.
    for (const char* missing : {"id", "startedAt", "mode", "completed", "algorithmVersion"}) {
        auto json = kit::toJson(mind);
        json.erase(missing);
        EXPECT_THROW(kit::fromJson<BiofeedbackSummary>(json), kit::JsonDecodingError) << missing;
    }
    auto unknownMode = kit::toJson(mind);
    unknownMode["mode"] = "sleep";
    EXPECT_THROW(kit::fromJson<BiofeedbackSummary>(unknownMode), kit::JsonDecodingError);
}
