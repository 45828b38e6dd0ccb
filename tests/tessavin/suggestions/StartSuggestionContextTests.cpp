/*
 * Checks what S::context derives from a SessionSnapshot, a moment, a calendar and an optional
 * carried step: the logical day, the step left over, recent history, the work to take up again,
 * the tasks on offer and the last care for the body. Each test starts from record() and fills in
 * the fields it is about. Nearly all calls go through contextAt, which fixes the length and the
 * zone. Many cases sit right on a limit, so a rule that shifts by a second or an hour makes a row
 * fail.
 */
#include "SuggestionTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace suggestions_test;
namespace S = tessavin::StartSuggestions;

// Holds the length at 25 minutes and the zone at Shanghai, so a result varies only with the
// snapshot, the moment and the carried text. The day keys written out in the tests are Shanghai
// days.
StartSuggestionContext contextAt(const SessionSnapshot& d, kit::Date now,
                                 const std::optional<std::string>& carried = std::nullopt)
{
    return S::context(d, 25, now, shanghai(), carried);
}

TEST(StartSuggestionContext, DayMomentAndWeekendFromTheGivenCalendar)
{
    struct Row {
        kit::Date now;
        std::string dayKey;
        StartMoment moment;
        bool weekend;
    };
    // Two limits lie close together: the day key moves on at 04:00, the moment turns to morning at
    // 05:00. So 03:30 and 04:00 on the 16th are both night but carry different keys.
    const std::vector<Row> rows{
        {wednesdayMorning(), "2025-01-15", StartMoment::morning, false},
        // Before the day-start hour 4 the logical day is the day before; the moment is the real hour.
        {at(2025, 1, 16, 3, 30), "2025-01-15", StartMoment::night, false},
        {at(2025, 1, 16, 4), "2025-01-16", StartMoment::night, false},
        {at(2025, 1, 18, 12), "2025-01-18", StartMoment::midday, true},  // Saturday
        {at(2025, 1, 19, 23), "2025-01-19", StartMoment::night, true},   // Sunday
        {at(2025, 1, 20, 5), "2025-01-20", StartMoment::morning, false}, // Monday
    };
    for (const Row& row : rows) {
        const StartSuggestionContext x = contextAt(record(row.now), row.now);
        EXPECT_EQ(x.dayKey, row.dayKey);
        EXPECT_EQ(x.moment, row.moment) << row.dayKey;
        EXPECT_EQ(x.isWeekend, row.weekend) << row.dayKey;
    }

    // The same instant read in another zone: 09:00 in Shanghai is 01:00 in London, still the 14th there.
    const kit::Calendar london(kit::TimeZone::named("Europe/London").value());
    // The day-start hour applies in the calendar passed in: 01:00 on the 15th in London is before
    // 4, so the key steps back a day.
    const StartSuggestionContext x =
        S::context(record(wednesdayMorning()), 25, wednesdayMorning(), london, {});
    EXPECT_EQ(x.moment, StartMoment::night);
    EXPECT_EQ(x.dayKey, "2025-01-14");
    EXPECT_EQ(x.minutes, 25);
    EXPECT_EQ(x.now, wednesdayMorning());
}

// A caller's text wins once trimmed; a blank one counts as absent and the pending step is used.
// The last-night flag follows the pending step's date even when the caller's text is taken: "别的"
// gives false with a step left on the 12th, true with one left on the 14th. With nothing pending,
// a given text counts as last night's.
TEST(StartSuggestionContext, CarriedStep)
{
    const kit::Date now = wednesdayMorning();
    // Today is 2025-01-15, so the 14th is yesterday and the 12th is earlier. The padding makes the
    // comparison of next step and pending text depend on trimming.
    const auto withPending = [&](const std::string& text, const std::string& leftOn) {
        SessionSnapshot d = record(now);
        d.carriedFirstStep = CarriedFirstStep{text, leftOn};
        d.nextStep = "  " + text + "\n"; // waits while the next step still holds it
        return d;
    };
    struct Row {
        const char* what;
        SessionSnapshot d;
        std::optional<std::string> argument;
        std::optional<std::string> step;
        bool lastNight;
    };
    const std::vector<Row> rows{
        {"nothing carried", record(now), std::nullopt, std::nullopt, false},
        {"given by the caller, nothing pending", record(now), "  打开提纲 ", "打开提纲", true},
        {"white space only is not given", record(now), " \n", std::nullopt, false},
        {"pending from yesterday", withPending("打开提纲", "2025-01-14"), std::nullopt, "打开提纲", true},
        {"pending from earlier", withPending("打开提纲", "2025-01-12"), std::nullopt, "打开提纲", false},
        {"given, pending from earlier", withPending("打开提纲", "2025-01-12"), "别的", "别的", false},
        {"given, pending from yesterday", withPending("打开提纲", "2025-01-14"), "别的", "别的", true},
        {"white space given, pending", withPending("打开提纲", "2025-01-12"), "  ", "打开提纲", false},
        {"pending left today is not pending", withPending("打开提纲", "2025-01-15"), std::nullopt,
         std::nullopt, false},
    };
    for (const Row& row : rows) {
        const StartSuggestionContext x = contextAt(row.d, now, row.argument);
        EXPECT_EQ(x.carriedStep, row.step) << row.what;
        EXPECT_EQ(x.carriedFromLastNight, row.lastNight) << row.what;
    }
}

TEST(StartSuggestionContext, HistoryIsTheLastThirtyDaysInRecordOrder)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    // The kept rounds start 2, 30 and 0 days back, so the expected a, b, e is not in time order
    // and sorting by start would fail here. The window includes both its ends.
    d.workSessions = {
        round(1, "a", before(now, 2 * day), Outcome::completed),
        round(2, "b", before(now, 30 * day), Outcome::completed),      // exactly 30 days: kept
        round(3, "c", before(now, 30 * day + 1), Outcome::completed),  // older: dropped
        round(4, "d", now.addingTimeInterval(1), Outcome::inProgress), // after now: dropped
        round(5, "e", now, Outcome::inProgress),
        round(6, "f", before(now, 40 * day), Outcome::completed),
    };
    std::vector<std::string> kept;
    for (const WorkSessionRecord& r : contextAt(d, now).history)
        kept.push_back(r.intention);
    EXPECT_EQ(kept, (std::vector<std::string>{"a", "b", "e"}));
}

TEST(StartSuggestionContext, ContinuationOfTheCurrentIntention)
{
    const kit::Date now = wednesdayMorning();
    // Rounds 6 and 7 share the intention; round 8, last in the record, has another. The
    // continuation must pass over 8 and stop at 7, which alone carries task id 70. Where 7 is set
    // aside, wrongly picking the completed 6 would also turn finished to true.
    const auto make = [&](const std::string& intention, Outcome outcome, double age,
                          const std::string& nextStep) {
        SessionSnapshot d = record(now);
        d.intention = intention;
        d.nextStep = nextStep;
        d.firstAction = "  open the file ";
        WorkSessionRecord r = round(7, intention, before(now, age), outcome);
        r.importantTaskID = uuid(70);
        d.workSessions = {round(6, intention, before(now, age + 3600), Outcome::completed), r,
                          round(8, "something else", before(now, 60), Outcome::completed)};
        return d;
    };
    {
        const StartSuggestionContext x =
            contextAt(make(" 写报告 ", Outcome::setAside, 2 * day, " 列提纲 "), now);
        ASSERT_TRUE(x.continuation);
        EXPECT_EQ(*x.continuation,
                  (StartSuggestionContext::Continuation{"写报告", "列提纲", false, uuid(70)}));
    }
    {
        // Completed, no next step: the first action continues it.
        const StartSuggestionContext x = contextAt(make("写报告", Outcome::completed, day, ""), now);
        ASSERT_TRUE(x.continuation);
        EXPECT_EQ(x.continuation->step, "open the file");
        EXPECT_TRUE(x.continuation->finished);
    }
    // A round never closed counts as finished.
    EXPECT_TRUE(contextAt(make("写报告", Outcome::inProgress, 60, ""), now).continuation->finished);
    // Exactly three days is recent; a second more is not.
    EXPECT_TRUE(contextAt(make("写报告", Outcome::completed, 3 * day, ""), now).continuation);
    // Round 6 is an hour older still, so it cannot stand in once round 7 falls outside the three
    // days.
    EXPECT_FALSE(contextAt(make("写报告", Outcome::completed, 3 * day + 1, ""), now).continuation);
    // Only the last round with the exact intention counts; the round must match untrimmed.
    SessionSnapshot d = make("写报告", Outcome::completed, day, "");
    // The added space parts the snapshot from its rounds. In the check after it both sides hold
    // the same blanks, so a match exists and the blank intention itself has to be refused.
    d.intention = "写报告 ";
    EXPECT_FALSE(contextAt(d, now).continuation);
    EXPECT_FALSE(contextAt(make("  ", Outcome::completed, day, ""), now).continuation);
}

TEST(StartSuggestionContext, UnfinishedRound)
{
    const kit::Date now = wednesdayMorning();
    struct Row {
        const char* what;
        std::vector<WorkSessionRecord> rounds;
        std::optional<std::uint64_t> unfinished;
    };
    // Both folder texts belong to one seed, so they share a group although the strings differ. In
    // the row where id 3 wins, round 2 completed the same text a day ago, after round 3 started
    // 2.5 days ago, yet does not cancel it: later means further on in the record, not a later
    // start.
    const std::vector<Row> rows{
        {"set aside two days ago", {round(1, "Tidy one folder", before(now, 2 * day), Outcome::setAside)}, 1},
        {"completed later under the same group",
         {round(1, "Tidy one folder", before(now, 2 * day), Outcome::setAside),
          round(2, "整理一个文件夹", before(now, day), Outcome::completed)},
         std::nullopt},
        {"a later round of the group that is still running does not count",
         {round(1, "Tidy one folder", before(now, 2 * day), Outcome::setAside),
          round(2, "整理一个文件夹", before(now, 60), Outcome::inProgress)},
         1},
        {"the latest unfinished round is four days old: no older one is tried",
         {round(1, "写报告", before(now, day), Outcome::setAside),
          round(2, "读论文", before(now, 4 * day), Outcome::setAside)},
         std::nullopt},
        {"the latest in record order wins",
         {round(1, "读论文", before(now, 2 * day), Outcome::setAside),
          round(2, "写报告", before(now, day), Outcome::completed),
          round(3, "写报告", before(now, 2.5 * day), Outcome::setAside)},
         3},
        {"completed rounds only", {round(1, "写报告", before(now, day), Outcome::completed)}, std::nullopt},
    };
    for (const Row& row : rows) {
        SessionSnapshot d = record(now);
        d.workSessions = row.rounds;
        const StartSuggestionContext x = contextAt(d, now);
        if (row.unfinished) {
            ASSERT_TRUE(x.unfinished) << row.what;
            EXPECT_EQ(x.unfinished->id, uuid(*row.unfinished)) << row.what;
        } else {
            EXPECT_FALSE(x.unfinished) << row.what;
        }
    }
}

TEST(StartSuggestionContext, OpenAndStarredTasks)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    // Task 1 is important but done and task 2 has a blank title, which leaves 3, 4 and 5 open.
    // Task 3 comes first but is not important, so the star goes to 4.
    d.tasks = {task(1, "done", true, true), task(2, "  "), task(3, "写周报"), task(4, "交电费", true),
               task(5, "约牙医", true)};
    StartSuggestionContext x = contextAt(d, now);
    ASSERT_EQ(x.openTasks.size(), 3u);
    EXPECT_EQ(x.openTasks[0].id, uuid(3));
    ASSERT_TRUE(x.starredTask);
    EXPECT_EQ(x.starredTask->id, uuid(4)); // the first open important task

    d.importantTaskID = uuid(5);
    EXPECT_EQ(contextAt(d, now).starredTask->id, uuid(5));
    d.importantTaskID = uuid(1); // done: falls back to the first open important task
    EXPECT_EQ(contextAt(d, now).starredTask->id, uuid(4));
    // The chosen id still names task 1, now gone from the list, and task 3 is not important, so
    // there is nothing to fall back to.
    d.tasks = {task(3, "写周报")};
    EXPECT_FALSE(contextAt(d, now).starredTask);
}

TEST(StartSuggestionContext, LastBodyCare)
{
    const kit::Date now = wednesdayMorning();
    SessionSnapshot d = record(now);
    WorkSessionRecord walkLater = round(3, "walk the dog", before(now, 5 * 3600), Outcome::inProgress);
    // The water round ended 3 hours less 120 seconds ago, 10680 seconds, and the walk began 18000
    // seconds ago, so water is the latest. The report is newer but is not care for the body.
    d.workSessions = {
        round(1, "喝一杯水", before(now, 3 * 3600), Outcome::completed, 120), // counts by its completion
        round(2, "写报告", before(now, 600), Outcome::completed),
        walkLater,                                                         // no completion: its start
        round(4, "散步", now.addingTimeInterval(60), Outcome::inProgress), // not yet begun
    };
    EXPECT_EQ(contextAt(d, now).lastBodyAt, before(now, 3 * 3600).addingTimeInterval(120));

    LifeEvent exercise{uuid(9), LifeEvent::Kind::exercise, "跑步", before(now, 1800), "2025-01-15"};
    LifeEvent meditation{uuid(10), LifeEvent::Kind::meditation, "冥想", before(now, 60), "2025-01-15"};
    LifeEvent future{uuid(11), LifeEvent::Kind::exercise, "跑步", now.addingTimeInterval(1), "2025-01-15"};
    // The exercise, 1800 seconds back, beats the water round at 10680. Meditation is newer but
    // does not count, and the last event lies a second ahead.
    d.lifeEvents = {exercise, meditation, future};
    EXPECT_EQ(contextAt(d, now).lastBodyAt, before(now, 1800));

    d.lifeEvents.clear();
    d.workSessions = {round(2, "写报告", before(now, 600), Outcome::completed)};
    EXPECT_EQ(contextAt(d, now).lastBodyAt, std::nullopt);
}

} // namespace
