/*
 * Checks the answers a SessionSnapshot derives from its own fields: its logical day, task
 * progress, the countdown's end, how long a task has been carried and which step to resume with.
 * Each test builds a snapshot in memory and compares answers. Several tests go on changing one
 * snapshot between expectations, so a later expectation depends on the assignments before it.
 */
#include "RecordTestSupport.hpp"

#include "tessavin/records/SessionSnapshot.hpp"

#include <gtest/gtest.h>

using namespace tessavin;
using records_test::berlin;
using records_test::local;
using records_test::task;
using records_test::uuid;

namespace {

TEST(SessionSnapshotQuestions, FreshDocumentTakesTheLogicalDayOfItsCreation)
{
    // The last setting is the hour at which a logical day begins. With 4, half past three on 2 May
    // still belongs to 1 May; with 0 below, midnight itself already belongs to 2 May.
    const SessionSnapshot early(local(berlin, 2024, 5, 2, 3, 30), berlin, SessionSettings(40, 8, 4));
    EXPECT_EQ(early.dayKey, "2024-05-01");
    const SessionSnapshot midnight(local(berlin, 2024, 5, 2, 0, 0), berlin, SessionSettings(40, 8, 0));
    EXPECT_EQ(midnight.dayKey, "2024-05-02");
    // The key has no zero padding here, and boundary still reads it as 2 May.
    EXPECT_EQ(midnight.boundary("2024-5-2", berlin), local(berlin, 2024, 5, 2));
    EXPECT_EQ(early.dayKeyBefore("2024-05-01", berlin), "2024-04-30");
}

TEST(SessionSnapshotQuestions, TaskProgressWeighsTheImportantTask)
{
    SessionSnapshot snapshot;
    EXPECT_EQ(snapshot.dailyProgress(), 0);
    snapshot.tasks = {task(1, true, true), task(2, false, false)};
    // The important task weighs four times an ordinary one, so finishing it alone gives 4 / (4 +
    // 1) = 0.8. The plain count of completed tasks below stays unweighted.
    EXPECT_DOUBLE_EQ(snapshot.dailyProgress(), 0.8);
    EXPECT_EQ(snapshot.completedTasks(), 1);
    EXPECT_EQ(snapshot.taskCount(), 2);
}

TEST(SessionSnapshotQuestions, TotalWorldEventsCountsEveryEntryOfEveryKind)
{
    SessionSnapshot snapshot;
    EXPECT_EQ(snapshot.totalWorldEvents(), 0);
    for (const WorldEvent::Kind kind : allWorldEventKinds) {
        WorldEvent event;
        event.id = "life:" + std::string(toString(kind));
        event.kind = kind;
        snapshot.worldEvents.push_back(event);
    }
    // Two entries of one day and kind are still two.
    snapshot.worldEvents.push_back(snapshot.worldEvents.front());
    snapshot.worldEvents.back().id = "task:OTHER";
    EXPECT_EQ(snapshot.totalWorldEvents(), static_cast<int>(allWorldEventKinds.size()) + 1);
}

TEST(SessionSnapshotQuestions, CountdownAndStandaloneRest)
{
    SessionSnapshot snapshot;
    EXPECT_EQ(snapshot.countdownDeadline(), std::nullopt);
    snapshot.timer = SessionTimer{90, kit::Date{1000}, 5};
    // Start 1000 plus 90 seconds gives 1090; the timer's third value, 5, does not enter the
    // result.
    EXPECT_EQ(snapshot.countdownDeadline(), kit::Date{1090});
    EXPECT_FALSE(snapshot.isStandaloneRest());
    // Idle is a real origin here: having a value at all is what marks the rest as standalone.
    snapshot.standaloneRestOrigin = SessionPhase::idle;
    EXPECT_TRUE(snapshot.isStandaloneRest());
}

TEST(SessionSnapshotQuestions, CarriedDays)
{
    SessionSnapshot snapshot(local(berlin, 2024, 5, 10, 9), berlin, SessionSettings(40, 8, 4));
    ASSERT_EQ(snapshot.dayKey, "2024-05-10");
    // Task 3 sits in two archives. The earlier one decides, 10 - 7 = 3 days, although its creation
    // date of 9 May alone would give 1.
    snapshot.archivedDays = {DailyArchive{"2024-05-07", {task(3, false, false)}},
                             DailyArchive{"2024-05-08", {task(3, false, false)}}};
    struct Row {
        const char* name;
        DailyTask task;
        int days;
    } rows[] = {
        {"created today", task(1, false, false, local(berlin, 2024, 5, 10, 8)), 0},
        {"created the logical day before, after midnight",
         task(2, false, false, local(berlin, 2024, 5, 10, 2)), 1},
        {"archived three days back, created later", task(3, false, false, local(berlin, 2024, 5, 9, 8)), 3},
        {"no creation date, never archived", task(4, false, false), 0},
        {"created after today", task(5, false, false, local(berlin, 2024, 5, 12, 8)), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(snapshot.carriedDays(row.task, berlin), row.days) << row.name;
    // A day key that cannot be read gives 0, even for the task that counted 3 days above.
    snapshot.dayKey = "garbage";
    EXPECT_EQ(snapshot.carriedDays(rows[2].task, berlin), 0);
}

TEST(SessionSnapshotQuestions, ContinuationStep)
{
    SessionSnapshot snapshot;
    snapshot.intention = "写完第三章";
    // With nextStep still empty, the first action is the answer. Both it and the intention asked
    // about are trimmed before use.
    snapshot.firstAction = " 打开文档 ";
    EXPECT_EQ(snapshot.continuationStep("  写完第三章 \n"), "打开文档");
    snapshot.nextStep = " 校对 ";
    EXPECT_EQ(snapshot.continuationStep("写完第三章"), "校对");
    EXPECT_EQ(snapshot.continuationStep("别的事"), "");
    EXPECT_EQ(snapshot.continuationStep("   "), "");
}

TEST(SessionSnapshotQuestions, PendingCarriedStep)
{
    SessionSnapshot snapshot;
    snapshot.dayKey = "2024-05-02";
    snapshot.nextStep = " 校对 ";
    EXPECT_EQ(snapshot.pendingCarriedStep(), std::nullopt);
    // The carried step is pending while its text equals the trimmed nextStep and its day differs
    // from the snapshot's. The changes below break these conditions one at a time.
    snapshot.carriedFirstStep = CarriedFirstStep{"校对", "2024-05-01"};
    EXPECT_EQ(snapshot.pendingCarriedStep(), snapshot.carriedFirstStep);
    snapshot.nextStep = "别的";
    EXPECT_EQ(snapshot.pendingCarriedStep(), std::nullopt);
    snapshot.nextStep = "校对";
    snapshot.carriedFirstStep->dayKey = "2024-05-02";
    EXPECT_EQ(snapshot.pendingCarriedStep(), std::nullopt);
    // Two empty texts are equal, yet an empty carried step is not pending.
    snapshot.carriedFirstStep = CarriedFirstStep{"", "2024-05-01"};
    snapshot.nextStep = "";
    EXPECT_EQ(snapshot.pendingCarriedStep(), std::nullopt);
    snapshot.carriedFirstStep = CarriedFirstStep{" 校对", "2024-05-01"}; // the carried text is not trimmed
    snapshot.nextStep = "校对";
    EXPECT_EQ(snapshot.pendingCarriedStep(), std::nullopt);
}

} // namespace
