#include "velmora/app/AppModelFixture.hpp"

#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <cerrno>

#include <fstream>
#include <sys/stat.h>

namespace {

using app_test::ModelFixture;
using app_test::settle;

TEST(AppModelSaving, SavesAreSkippedWhilePreparingToExitAndResumeWhenTheQuitIsCancelled)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    std::optional<std::optional<std::string>> answer;
    model->saveBeforeExit([&](std::optional<std::string> error) { answer = error; });
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(model->isPreparingToExit);

    std::optional<bool> saved;
    model->persist([&](bool ok) { saved = ok; }, false, false);
    EXPECT_EQ(saved, false);
    fixture.clock->advance(60);
    const double lastSave = model->lastSaveUptime();
    model->tick();
    EXPECT_EQ(model->lastSaveUptime(), lastSave); // the tick does nothing

    // The user keeps the application: the tick and saving work again.
    model->cancelExit();
    EXPECT_FALSE(model->isPreparingToExit);
    model->tick();
    EXPECT_EQ(model->lastSaveUptime(), fixture.clock->uptime());
    saved.reset();
    model->persist([&](bool ok) { saved = ok; }, false, false);
    EXPECT_TRUE(settle([&] { return saved == true; }));
}

TEST(AppModelSaving, QuittingDuringARestoreWaitsForItThenWritesTheFinalCheckpoint)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->mutableEngine().addTask("浇花", fixture.clock->now());
    model->changed();
    ASSERT_FALSE(app_test::drainSaves(*model));

    // A daily backup to restore: the record as it is now, copied aside.
    const auto backup = fixture.folder / "backup.json";
    std::filesystem::copy_file(fixture.recordURL, backup);

    model->restoreDailySnapshot(backup);
    ASSERT_TRUE(model->isRestoringRecord);
    std::optional<bool> saved;
    model->persist([&](bool ok) { saved = ok; }, false, false);
    EXPECT_EQ(saved, false); // nothing is queued behind a restore that will replace the record
    model->reopenRecord();   // nor does a reopen start while the restore claims the record
    EXPECT_FALSE(model->toast.get());
    std::optional<std::optional<std::string>> answer;
    model->saveBeforeExit([&](std::optional<std::string> error) { answer = error; });
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    EXPECT_FALSE(model->isRestoringRecord);
    EXPECT_EQ(*answer, std::nullopt);
    // The final checkpoint ran after the restore was adopted.
    EXPECT_EQ(model->lastSaveUptime(), fixture.clock->uptime());
}

TEST(AppModelSaving, QuittingWhileARestoreClaimsTheWriterAnswersWithTheRestoredRecordsSave)
{
    // A good record to restore, written by another model in another folder.
    ModelFixture source;
    const auto backup = source.folder / "backup.json";
    {
        auto model = source.launch();
        model->mutableEngine().addTask("浇花", source.clock->now());
        model->changed();
        ASSERT_FALSE(app_test::drainSaves(*model));
        std::filesystem::copy_file(source.recordURL, backup);
    }

    ModelFixture fixture;
    std::filesystem::create_directories(fixture.recordURL.parent_path());
    std::ofstream(fixture.recordURL) << "{ broken";
    auto model = fixture.launch();
    ASSERT_TRUE(model->storageError.get());
    ASSERT_FALSE(model->hasWriter());

    model->restoreDailySnapshot(backup);
    ASSERT_TRUE(model->isRestoringRecord);
    // The claimed writer holds the lock: a reopen now could only turn the window read-only, falsely
    // blaming another Sorelle. It waits for the restore instead.
    model->reopenRecord();
    EXPECT_FALSE(model->recordReadOnly);
    EXPECT_FALSE(model->toast.get());
    std::optional<std::optional<std::string>> answer;
    bool restoringWhenAnswered = true;
    model->saveBeforeExit([&](std::optional<std::string> error) {
        answer = error;
        restoringWhenAnswered = model->isRestoringRecord;
    });
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    // Not the launch's error while the restore still writes: the restored record's final save.
    EXPECT_FALSE(restoringWhenAnswered);
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(model->hasWriter());
    ASSERT_EQ(model->snapshot.get().tasks.size(), 1u);
    EXPECT_EQ(model->snapshot.get().tasks[0].title, "浇花");
}

TEST(AppModelSaving, QuittingReturnsTheErrorOfTheFinalSaveAndASuccessClearsIt)
{
    ModelFixture fixture;
    auto disk = std::make_shared<kit::FaultyFileSystem>();
    auto environment = fixture.environment();
    environment.writer.fileSystem = disk;
    auto model = velmora::AppModel::make(std::move(environment));
    ASSERT_FALSE(app_test::drainSaves(*model));

    disk->fail(kit::FaultyFileSystem::Operation::writeTemporary, EIO, -1);
    model->mutableEngine().addTask("写信", fixture.clock->now());
    std::optional<std::optional<std::string>> answer;
    model->saveBeforeExit([&](std::optional<std::string> error) { answer = error; });
    ASSERT_TRUE(settle([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_TRUE(answer->value().starts_with("保存未完成："));
    EXPECT_EQ(model->storageError.get(), *answer);
    EXPECT_EQ(model->recordRetryRoute(), velmora::RecordRetryRoute::retrySave);

    // "取消退出": the window keeps working, and the first save that lands clears the error.
    model->cancelExit();
    disk->heal();
    std::optional<bool> saved;
    model->persist([&](bool ok) { saved = ok; }, false, true);
    ASSERT_TRUE(settle([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_FALSE(model->storageError.get());
}

TEST(AppModelSaving, ReopeningWhileHoldingTheWriterChangesNothing)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->reopenRecord();
    EXPECT_TRUE(model->hasWriter());
    EXPECT_FALSE(model->recordReadOnly);
    EXPECT_FALSE(model->toast.get());
}

TEST(AppModelSaving, ACompletionAfterTheModelIsGoneDoesNothing)
{
    ModelFixture fixture;
    bool called = false;
    {
        auto model = fixture.launch();
        model->changed([&](bool) { called = true; });
    }
    for (int i = 0; i < 20; ++i) {
        kit::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
}

TEST(AppModelCommands, ConfirmationsFollowTheSaveNotTheCommand)
{
    ModelFixture fixture;
    auto first = fixture.launch();
    auto readOnly = fixture.launch();
    ASSERT_TRUE(readOnly->recordReadOnly);
    for (auto* model : {first.get(), readOnly.get()}) {
        model->addLifeEvent(tessavin::LifeEvent::Kind::exercise, "散步");
        model->mutableEngine().addTask("写信", fixture.clock->now());
        model->changed();
        const auto taskID = model->snapshot.get().tasks.back().id;
        model->start("写信", "", "", 40, taskID);
        ASSERT_EQ(model->snapshot.get().activeWorkSession()->importantTaskID, taskID);
        model->completeCurrentTask();
    }
    EXPECT_TRUE(settle([&] { return first->toast.get().has_value(); }));
    EXPECT_TRUE(first->snapshot.get().tasks.back().isComplete);
    EXPECT_FALSE(readOnly->toast.get()); // nothing was kept, so nothing is said
    EXPECT_TRUE(readOnly->snapshot.get().tasks.back().isComplete);

    // Completing it again: nothing happens, no toast.
    app_test::drainSaves(*first);
    EXPECT_EQ(first->toast.get(), "这件事，已经留下了痕迹。");
    first->toast = std::nullopt;
    first->completeCurrentTask();
    app_test::drainSaves(*first);
    EXPECT_FALSE(first->toast.get());
}

TEST(AppModelCommands, GuardsKeepCommandsOutOfPhasesWhereTheyDoNotApply)
{
    ModelFixture fixture;
    auto model = fixture.launch();
    model->start("   ", "", "", 40, std::nullopt);
    EXPECT_EQ(model->snapshot.get().phase, tessavin::SessionPhase::idle);

    model->start("读书", "", "", 40, std::nullopt);
    ASSERT_EQ(model->snapshot.get().phase, tessavin::SessionPhase::working);
    model->openIntention(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(model->showIntent);
    model->startRecovery(5);
    EXPECT_EQ(model->snapshot.get().phase, tessavin::SessionPhase::working);

    // A menu action parked while working and completed after the phase moved is dropped with the toast.
    bool ran = false;
    model->showSettings = true;
    model->parkMenuAction([&] { ran = true; });
    model->completeMenuAction();
    EXPECT_TRUE(model->hasPendingMenuAction); // a sheet is open: still parked
    model->showSettings = false;
    model->reset();
    ASSERT_EQ(model->snapshot.get().phase, tessavin::SessionPhase::resetting);
    model->completeMenuAction();
    EXPECT_FALSE(ran);
    EXPECT_EQ(model->toast.get(), "当前状态已改变，请从菜单重新选择操作。");

    model->endDay();
    EXPECT_EQ(model->snapshot.get().phase, tessavin::SessionPhase::ended);
    EXPECT_TRUE(model->showReview);
    EXPECT_EQ(model->reviewDayKey(), model->snapshot.get().dayKey);
}

} // namespace
