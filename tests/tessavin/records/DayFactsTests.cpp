/*
 * Checks the figures derived from a session snapshot: which day an event belongs to, the totals of
 * a day and of a week, and the 14-day activity score. Small builders make rounds, rests and life
 * events; a test puts them in a snapshot, passes a calendar and, for the score, a current time,
 * and compares the result with figures worked out by hand. Days are text keys such as 2024-05-02,
 * and a logical day starts at 04:00 in these snapshots, so an early morning hour still belongs to
 * the day before.
 */
#include "RecordTestSupport.hpp"

#include "tessavin/records/SessionSnapshot.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessavin;
using records_test::berlin;
using records_test::calendarIn;
using records_test::local;
using records_test::task;
using records_test::uuid;

namespace {

// Weekdays count from Sunday as 1, so 2 starts the week on Monday; the plain berlin calendar
// starts it on Sunday.
const kit::Calendar berlinMonday = calendarIn("Europe/Berlin", 2);

// The times are fixed, 08:00 UTC on 2 May 2024 and 1400 seconds later, whatever day is passed. The
// day key alone places a round, so one filed under 1 May is counted there.
WorkSessionRecord round(std::uint64_t id, const char* day, bool completed, double workSeconds = 600)
{
    WorkSessionRecord record;
    record.id = uuid(id);
    record.dayKey = day;
    record.startedAt = kit::Date{736329600};
    record.workSeconds = workSeconds;
    if (completed)
        record.completedAt = kit::Date{736331000};
    return record;
}

// Without a session or a day the event can be placed by its date alone, which lets tests reach
// each fallback in turn.
WorldEvent rest(const char* id, kit::Date date, std::optional<std::uint64_t> session = std::nullopt,
                std::optional<std::string> day = std::nullopt)
{
    return WorldEvent{id,
                      WorldEvent::Kind::restCompleted,
                      date,
                      std::nullopt,
                      session ? std::optional(uuid(*session)) : std::nullopt,
                      day};
}

LifeEvent life(std::uint64_t id, LifeEvent::Kind kind, const char* day)
{
    return LifeEvent{uuid(id), kind, "", kit::Date{736329600}, day};
}

SessionSnapshot snapshotOn(const char* day, int dayStartHour = 4)
{
    SessionSnapshot snapshot;
    snapshot.settings = SessionSettings(40, 8, dayStartHour);
    snapshot.dayKey = day;
    return snapshot;
}

TEST(DayFacts, DayOfAWorldEvent)
{
    SessionSnapshot snapshot = snapshotOn("2024-05-02");
    snapshot.workSessions = {round(1, "2024-04-28", true), round(1, "2024-04-29", true)};
    const kit::Date at0130 = local(berlin, 2024, 5, 2, 1, 30);
    // An explicit day on the event wins, then the day of its round, then its date. Session 7
    // matches no round, so event c falls back to 01:30 on 2 May, which lies before 04:00 and
    // counts as 1 May.
    EXPECT_EQ(snapshot.dayKeyOf(rest("a", at0130, 1, "2024-04-20"), berlin), "2024-04-20");
    EXPECT_EQ(snapshot.dayKeyOf(rest("b", at0130, 1), berlin), "2024-04-29"); // the latest round wins
    EXPECT_EQ(snapshot.dayKeyOf(rest("c", at0130, 7), berlin), "2024-05-01");
    EXPECT_EQ(snapshot.dayKeyOf(rest("d", at0130), berlin), "2024-05-01");
}

TEST(DayFacts, FullRestsCountOncePerRound)
{
    SessionSnapshot snapshot = snapshotOn("2024-05-02");
    const kit::Date noon = local(berlin, 2024, 5, 2, 12);
    snapshot.worldEvents = {
        rest("r1", noon, 1),
        rest("r2", noon, 1),
        rest("r3", noon),
        rest("r4", noon),
        rest("r5", local(berlin, 2024, 5, 1, 12)),
        WorldEvent{"t", WorldEvent::Kind::taskCompleted, noon, std::nullopt, std::nullopt, std::nullopt}};
    // r1 and r2 belong to the same round and count once, r3 and r4 have no round and count singly,
    // and the completed task is no rest: 1 + 1 + 1 = 3.
    EXPECT_EQ(snapshot.fullRests("2024-05-02", berlin), 3);
    EXPECT_EQ(snapshot.fullRests("2024-05-01", berlin), 1);
}

TEST(DayFacts, RoundsFocusRestsAndReview)
{
    SessionSnapshot snapshot = snapshotOn("2024-05-02");
    snapshot.workSessions = {round(1, "2024-05-02", true, 1500), round(2, "2024-05-02", false, 300),
                             round(3, "2024-05-02", true, -20), round(4, "2024-05-02", false, std::nan("")),
                             round(5, "2024-05-01", true, 900)};
    snapshot.worldEvents = {rest("r1", local(berlin, 2024, 5, 2, 12), 1)};
    snapshot.eveningReviews = {EveningReview::make("2024-05-02", 7, std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, "", kit::Date{736362000})};
    // Two rounds are completed, 1 and 3. Focus takes in open rounds too, 1500 + 300, while the
    // negative and the NaN duration add nothing, which gives 1800.
    EXPECT_EQ(snapshot.dayFacts("2024-05-02", berlin), (DayFacts{2, 1800, 1, true}));
    EXPECT_EQ(snapshot.dayFacts("2024-05-01", berlin), (DayFacts{1, 900, 0, false}));
}

TEST(WeekFacts, CalendarWeekUpToTheRecordsDay)
{
    // 2024-05-05 is a Sunday, 2024-05-06 a Monday.
    SessionSnapshot snapshot = snapshotOn("2024-05-06");
    // Rounds after the snapshot's day are left out, so the 400 seconds of 7 May appear in neither
    // week. The Monday-first week gives 200 + 300 = 500; the Sunday-first week adds the 100 of 5
    // May and that day's review.
    snapshot.workSessions = {round(1, "2024-05-05", true, 100), round(2, "2024-05-06", true, 200),
                             round(3, "2024-05-06", true, 300), round(4, "2024-05-07", true, 400)};
    snapshot.eveningReviews = {EveningReview::make("2024-05-05", 7, std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, "", kit::Date{736362000})};

    // Monday-first week, on its first day: that day alone, nothing after it.
    EXPECT_EQ(snapshot.weekFacts(berlinMonday), (WeekFacts{1, 2, 500, 0, 0}));
    // Sunday-first week: Sunday and Monday.
    EXPECT_EQ(snapshot.weekFacts(berlin), (WeekFacts{2, 3, 600, 0, 1}));
    // A key that is not a full date gives empty facts.
    snapshot.dayKey = "2024-05";
    EXPECT_EQ(snapshot.weekFacts(berlin), WeekFacts{});
}

// The worked figures of the activity score, one day at a time (the anchor day, so its weight is 1).
TEST(Momentum, ActivityOfOneDay)
{
    const kit::Date now = local(berlin, 2024, 5, 2, 12);
    // The scores are points divided by eight: a completed round is worth 3 and an important task
    // 6. fill is a plain function pointer, so the lambdas may not capture anything.
    struct Row {
        const char* name;
        void (*fill)(SessionSnapshot&);
        double activity;
        int importantOutcomes;
    } rows[] = {
        {"linked minimum round and its important task",
         [](SessionSnapshot& s) {
             // The round is linked to the completed task 10, so the two do not add up: the day
             // scores the task's 6 / 8 and one important outcome.
             WorkSessionRecord r = round(1, "2024-05-02", true);
             r.minimumAchieved = true;
             r.importantTaskID = uuid(10);
             s.workSessions = {r};
             s.tasks = {task(10, true, true)};
         },
         0.75, 1},
        {"important task without a round", [](SessionSnapshot& s) { s.tasks = {task(10, true, true)}; }, 0.75,
         1},
        {"one completed round", [](SessionSnapshot& s) { s.workSessions = {round(1, "2024-05-02", true)}; },
         0.375, 0},
        {"minimum achieved, not completed",
         [](SessionSnapshot& s) {
             WorkSessionRecord r = round(1, "2024-05-02", false);
             r.minimumAchieved = true;
             s.workSessions = {r};
         },
         0.375, 0},
        {"round and important outcome",
         [](SessionSnapshot& s) {
             // Without a link both count, 3 + 6 = 9 points, and the day is held at 1.
             s.workSessions = {round(1, "2024-05-02", true)};
             s.tasks = {task(10, true, true)};
         },
         1.0, 1},
        {"nine small tasks, capped at two points",
         [](SessionSnapshot& s) {
             // A small task is worth a quarter point. Nine would make 2.25 points, the cap leaves
             // 2, and 2 / 8 = 0.25.
             for (std::uint64_t i = 0; i < 9; ++i)
                 s.tasks.push_back(task(20 + i, false, true));
         },
         0.25, 0},
        {"exactly eight small tasks",
         [](SessionSnapshot& s) {
             for (std::uint64_t i = 0; i < 8; ++i)
                 s.tasks.push_back(task(20 + i, false, true));
         },
         0.25, 0},
        {"seven small tasks", // below the cap
         [](SessionSnapshot& s) {
             for (std::uint64_t i = 0; i < 7; ++i)
                 s.tasks.push_back(task(20 + i, false, true));
         },
         0.21875, 0},
        {"exactly four full rests",
         [](SessionSnapshot& s) {
             for (const char* id : {"a", "b", "c", "d"})
                 s.worldEvents.push_back(rest(id, local(berlin, 2024, 5, 2, 12)));
         },
         0.125, 0},
        {"five full rests, capped at one point",
         [](SessionSnapshot& s) {
             for (const char* id : {"a", "b", "c", "d", "e"})
                 s.worldEvents.push_back(rest(id, local(berlin, 2024, 5, 2, 12)));
         },
         0.125, 0},
        {"only a meditation",
         [](SessionSnapshot& s) { s.lifeEvents = {life(1, LifeEvent::Kind::meditation, "2024-05-02")}; },
         0.1875, 0},
        {"exercise, meditation and a milestone",
         [](SessionSnapshot& s) {
             s.lifeEvents = {life(1, LifeEvent::Kind::exercise, "2024-05-02"),
                             life(2, LifeEvent::Kind::exercise, "2024-05-02"),
                             life(3, LifeEvent::Kind::meditation, "2024-05-02"),
                             life(4, LifeEvent::Kind::milestone, "2024-05-02")};
         },
         0.6875, 0},
    };
    for (const Row& row : rows) {
        SessionSnapshot snapshot = snapshotOn("2024-05-02");
        row.fill(snapshot);
        const MomentumSummary summary = snapshot.momentum(now, berlin);
        ASSERT_EQ(summary.days.size(), 14u);
        const MomentumDay& day = summary.days.back();
        EXPECT_EQ(day.dayKey, "2024-05-02") << row.name;
        EXPECT_DOUBLE_EQ(day.activity, row.activity) << row.name;
        EXPECT_EQ(day.importantOutcomes, row.importantOutcomes) << row.name;
        EXPECT_EQ(summary.activeDays, 1) << row.name;
    }
}

TEST(Momentum, RoundsAndSelfReportsOfADay)
{
    SessionSnapshot snapshot = snapshotOn("2024-05-02");
    WorkSessionRecord linked = round(1, "2024-05-02", true);
    linked.minimumAchieved = true;
    linked.importantTaskID = uuid(10);
    WorkSessionRecord plain = round(2, "2024-05-02", true);
    WorkSessionRecord open = round(3, "2024-05-02", false);
    open.minimumAchieved = true;
    snapshot.workSessions = {linked, plain, open};
    // open is not completed and stays out of rounds. It and linked both carry minimumAchieved, yet
    // selfReportedDone is 1, so the flag alone does not decide that count. The snapshot holds no
    // tasks, so the important outcome comes from the linked round.
    const MomentumDay day = snapshot.momentum(local(berlin, 2024, 5, 2, 12), berlin).days.back();
    EXPECT_EQ(day.rounds, 2);
    EXPECT_EQ(day.selfReportedDone, 1);
    EXPECT_EQ(day.importantOutcomes, 1);
}

TEST(Momentum, WindowEndsOnTheLaterOfTodayAndTheRecordsDay)
{
    const kit::Date now = local(berlin, 2024, 5, 2, 2, 0); // still the logical 1 May with day start 4

    SessionSnapshot ahead = snapshotOn("2024-05-04"); // the clock was set back
    MomentumSummary summary = ahead.momentum(now, berlin);
    // Fourteen days ending on 4 May begin 13 days earlier, on 21 April.
    EXPECT_EQ(summary.days.front().dayKey, "2024-04-21");
    EXPECT_EQ(summary.days.back().dayKey, "2024-05-04");

    SessionSnapshot behind = snapshotOn("2024-04-29"); // the day has not rolled over yet
    // Tasks in the snapshot belong to its own day, 29 April. The window ends on 1 May at index 13,
    // so they appear at index 11 and not on the days after it.
    behind.tasks = {task(1, false, true), task(2, false, true), task(3, false, true), task(4, false, true)};
    summary = behind.momentum(now, berlin);
    EXPECT_EQ(summary.days.back().dayKey, "2024-05-01");
    EXPECT_EQ(summary.days[11].dayKey, "2024-04-29");
    EXPECT_EQ(summary.days[11].smallTasks, 4);
    EXPECT_EQ(summary.days[12].smallTasks, 0);
    EXPECT_EQ(summary.days[13].smallTasks, 0);
}

TEST(Momentum, RecencyWeightedMean)
{
    const kit::Date now = local(berlin, 2024, 5, 2, 12);
    SessionSnapshot empty = snapshotOn("2024-05-02");
    const MomentumSummary none = empty.momentum(now, berlin);
    EXPECT_EQ(none.activeDays, 0);
    EXPECT_EQ(none.currentActivity, 0);
    EXPECT_EQ(MomentumSummary::windowDays, 14);

    SessionSnapshot full = snapshotOn("2024-05-02");
    full.workSessions = {round(1, "2024-05-02", true)};
    full.tasks = {task(10, true, true)};
    // A day's weight halves with five days of distance from the anchor. Idle days stay in the
    // divisor, so one full day today gives 1 / 6.616, about 0.151.
    double weights = 0;
    for (int offset = 0; offset < 14; ++offset)
        weights += std::pow(2.0, -offset / 5.0);
    const MomentumSummary summary = full.momentum(now, berlin);
    EXPECT_DOUBLE_EQ(summary.currentActivity, 1.0 / weights);
    EXPECT_NEAR(summary.currentActivity, 0.151, 0.0005);

    // The same full day five days before the anchor weighs half as much.
    SessionSnapshot older = snapshotOn("2024-05-07");
    // The tasks of a past day sit in the archive, since the snapshot's own list belongs to 7 May.
    // At offset 5 the weight is 2^-1 = 0.5.
    older.archivedDays = {DailyArchive{"2024-05-02", {task(10, true, true)}}};
    older.workSessions = {round(1, "2024-05-02", true)};
    EXPECT_DOUBLE_EQ(older.momentum(local(berlin, 2024, 5, 7, 12), berlin).currentActivity, 0.5 / weights);
}

TEST(Momentum, WindowAcrossADaylightSavingChange)
{
    // Berlin moved to summer time on 31 March 2024, so the window holds a day of 23 hours. The
    // keys sort as text in date order, and strict growth rules out a repeated day.
    const kit::Date now = local(berlin, 2024, 4, 3, 12);
    const MomentumSummary summary = snapshotOn("2024-04-03").momentum(now, berlin);
    ASSERT_EQ(summary.days.size(), 14u);
    for (std::size_t i = 1; i < summary.days.size(); ++i)
        EXPECT_LT(summary.days[i - 1].dayKey, summary.days[i].dayKey);
    EXPECT_EQ(summary.days.front().dayKey, "2024-03-21");
}

} // namespace
