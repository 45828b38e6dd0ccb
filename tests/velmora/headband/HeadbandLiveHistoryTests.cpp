/*
 * Checks how practice summaries and closed-eye intervals move between the live model, its JSON
 * files and an export. The tests run practices on the manual clock, then compare the model's lists
 * with what is on disk, often through a second model made over the same folder. Failures come from
 * an injected file system fault, a missing export folder or unreadable bytes written beforehand.
 * No headband is connected in these tests, so the practices run without any signal.
 */
#include <cerrno>

#include "HeadbandLiveFixture.hpp"
#include "kit/foundation/Json.hpp"
#include "velmora/l10n/L10n.hpp"

namespace {

using kit::FaultyFileSystem;
using tessavin::BiofeedbackMode;

class HeadbandLiveHistoryTest : public testing_support::HeadbandLiveFixture {
  protected:
    // Both paths lie in the folder that makeModel() gives the model as its data directory, so a
    // test that writes here changes what the model loads.
    std::filesystem::path historyFile() const { return folder.path() / "data" / "biofeedback-sessions.json"; }
    std::filesystem::path eyeFile() const { return folder.path() / "data" / "eye-observations.json"; }

    // A three-second quiet timer, run to its end.
    void practiseOnce()
    {
        // 0.05 minutes is 3 seconds, and the eight ticks of 0.5 s below cover 4, so the timer ends
        // with a second to spare and no explicit stop is needed.
        model->setSelectedTrainingMode(BiofeedbackMode::timer);
        model->setTrainingMinutes(0.05);
        model->startTraining();
        for (int index = 0; index < 8; ++index) {
            advance(0.5);
        }
    }
    // A model made over a data folder that already holds this file.
    void startWithFile(const std::filesystem::path& file, const std::string& bytes)
    {
        // The fixture's constructor has already made one model, so the file is written first and
        // the model then replaced; the new one meets these bytes when it loads.
        std::filesystem::create_directories(file.parent_path());
        testing_support::TemporaryFolder::write(file, bytes);
        makeModel();
    }
    // Runs an export into a confirmed save panel and reads what it wrote.
    kit::Json exportThrough(const std::function<void()>& exportAction, const std::string& suggestedName)
    {
        const auto target = folder.path() / "export.json";
        // The answer has to be queued before the export runs, since the action asks the panel
        // while it is being called.
        panels->answerSave(target);
        exportAction();
        EXPECT_EQ(panels->saveRequests().back().suggestedName, velmora::L10n::text(suggestedName));
        return kit::parseJson(testing_support::TemporaryFolder::read(target));
    }
    kit::Json storedHistory() const
    {
        return kit::parseJson(testing_support::TemporaryFolder::read(historyFile()));
    }
};

TEST_F(HeadbandLiveHistoryTest, APracticeIsFinishedOnceStoredNewestFirstDeletedAndExportedWithISODates)
{
    practiseOnce();
    ASSERT_EQ(model->summaries().size(), 1u);
    EXPECT_FALSE(model->training().isRunning());
    practiseOnce();
    ASSERT_EQ(model->summaries().size(), 2u);
    // Strictly greater holds because the first practice moved the manual clock on by 4 seconds
    // before the second began.
    EXPECT_GT(model->summaries()[0].startedAt.seconds, model->summaries()[1].startedAt.seconds);

    auto stored = storedHistory();
    ASSERT_EQ(stored.size(), 2u);
    // The stored file keeps dates as numbers, while the export below writes them as text in UTC,
    // ending in Z.
    EXPECT_TRUE(stored[0]["startedAt"].is_number());
    EXPECT_EQ(stored[0]["id"], model->summaries()[0].id.uuidString());

    auto exported = exportThrough([&] { model->exportSummaries(); }, "Sorelle-训练记录.json");
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_TRUE(exported[0]["startedAt"].is_string());
    EXPECT_EQ(exported[0]["startedAt"].get<std::string>().back(), 'Z');
    EXPECT_EQ(exported[0]["id"], stored[0]["id"]);

    // Index 1 is the older practice, so the newest one survives; `stored`, read before the
    // deletion, still gives its id for the check on the reloaded model.
    model->deleteSummary(model->summaries()[1].id);
    ASSERT_EQ(model->summaries().size(), 1u);
    EXPECT_EQ(storedHistory().size(), 1u);

    // A new model reads the history back.
    makeModel();
    ASSERT_EQ(model->summaries().size(), 1u);
    EXPECT_EQ(model->summaries()[0].id.uuidString(), stored[0]["id"].get<std::string>());
}

TEST_F(HeadbandLiveHistoryTest, ShutdownStoresARunningPracticeButDisconnectLeavesItRunning)
{
    model->setSelectedTrainingMode(BiofeedbackMode::mind);
    model->startTraining();
    advance(0.5);
    model->disconnect();
    EXPECT_TRUE(model->training().isRunning());
    EXPECT_TRUE(model->summaries().empty());
    // The practice can still be paused after the disconnect, so the shutdown below has to finish
    // and store a paused one.
    EXPECT_TRUE(model->pauseTraining());
    EXPECT_TRUE(model->training().isPaused());
    model->shutdown();
    EXPECT_FALSE(model->training().isRunning());
    ASSERT_EQ(model->summaries().size(), 1u);
    EXPECT_EQ(storedHistory().size(), 1u);
}

TEST_F(HeadbandLiveHistoryTest, AFailedSaveShowsItsTextAndTheNextSaveTriesAgain)
{
    // The fault hits the step that puts the finished file in place, so after the failed save there
    // is no history file at all.
    files->failAt(FaultyFileSystem::Operation::publish, historyFile(), EIO);
    practiseOnce();
    ASSERT_TRUE(model->historyError());
    EXPECT_TRUE(model->historyError()->starts_with("训练记录保存失败："));
    EXPECT_FALSE(std::filesystem::exists(historyFile()));

    practiseOnce();
    EXPECT_FALSE(model->historyError());
    // Two entries, though the first save failed: the first practice stayed in memory and was
    // written along with the second.
    EXPECT_EQ(storedHistory().size(), 2u);

    // A failed export, too, leaves later saves working.
    panels->answerSave(folder.path() / "missing-folder" / "export.json");
    // Nothing creates missing-folder, so the export cannot write its file. The failure appears in
    // the same historyError() that saves use.
    model->exportSummaries();
    ASSERT_TRUE(model->historyError());
    EXPECT_TRUE(model->historyError()->starts_with("导出失败："));
    practiseOnce();
    EXPECT_EQ(storedHistory().size(), 3u);
}

TEST_F(HeadbandLiveHistoryTest, AnUnreadableHistoryIsNeverOverwrittenUntilItReadsAgain)
{
    startWithFile(historyFile(), "[{\"broken\":");
    ASSERT_TRUE(model->historyError());
    EXPECT_TRUE(model->historyError()->starts_with("训练记录读取失败，原文件已保留："));
    practiseOnce();
    ASSERT_EQ(model->summaries().size(), 1u);
    // Adding and deleting a summary would each save the list; neither may touch the unreadable
    // file, although the list in memory does change.
    model->deleteSummary(model->summaries()[0].id);
    EXPECT_EQ(testing_support::TemporaryFolder::read(historyFile()), "[{\"broken\":");

    testing_support::TemporaryFolder::write(historyFile(), "[]");
    model->reloadStoredHistory();
    EXPECT_FALSE(model->historyError());
    practiseOnce();
    // Only the latest practice is stored, as the earlier one was deleted while writing was held
    // back.
    EXPECT_EQ(storedHistory().size(), 1u);
}

TEST_F(HeadbandLiveHistoryTest, AReadOnlyRecordWritesNoHistory)
{
    model->setHistoryWritesPaused(true);
    practiseOnce();
    // With writes paused the summary is still kept in memory, and skipping the save does not count
    // as an error.
    EXPECT_EQ(model->summaries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(historyFile()));
    EXPECT_FALSE(model->historyError());
}

TEST_F(HeadbandLiveHistoryTest, AnUnreadableIntervalLogIsReportedAndExportedIntervalsCarryISODates)
{
    startWithFile(eyeFile(), "not json");
    ASSERT_TRUE(model->eyeHistoryError());
    EXPECT_TRUE(model->eyeHistoryError()->starts_with("闭眼时间段无法读取，原文件已保留："));
    EXPECT_EQ(testing_support::TemporaryFolder::read(eyeFile()), "not json");

    const kit::Json stored = kit::Json::array({{{"id", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"},
                                                {"startedAt", 800000000.0},
                                                {"endedAt", 800000004.5},
                                                {"channel", "TP9"},
                                                {"algorithmVersion", "eye-alpha-temporal-0.3"}}});
    testing_support::TemporaryFolder::write(eyeFile(), kit::encodeJson(stored));
    model->reloadStoredHistory();
    EXPECT_FALSE(model->eyeHistoryError());
    ASSERT_EQ(model->eyeIntervals().size(), 1u);

    auto exported = exportThrough([&] { model->exportEyeIntervals(); }, "Sorelle-闭眼实验记录.json");
    ASSERT_EQ(exported.size(), 1u);
    // All five stored fields reach the export; only the form of the dates changes.
    EXPECT_EQ(exported[0].size(), 5u);
    // Stored dates count seconds from 2001-01-01 UTC: 800000000 s is 9259 days and 22400 s, which
    // gives 9 May 2026 at 06:13:20.
    EXPECT_EQ(exported[0]["startedAt"], "2026-05-09T06:13:20Z");
    EXPECT_TRUE(exported[0]["endedAt"].is_string());
}

TEST_F(HeadbandLiveHistoryTest, TheEyeReferenceStatusFollowsTheEstimatorsStage)
{
    EXPECT_EQ(model->eyeReferenceStatus(), "尚未建立个人睁眼／闭眼参考");
    const auto revision = model->revision();
    EXPECT_FALSE(model->beginClosedEyeReference()); // refused outside needsClosed
    // A refused call leaves the revision alone, while the accepted one below raises it by exactly
    // one.
    EXPECT_EQ(model->revision(), revision);
    model->beginOpenEyeReference();
    EXPECT_EQ(model->revision(), revision + 1);
    // No EEG has been streamed, so the count of accepted segments is still 0 of 12.
    EXPECT_EQ(model->eyeReferenceStatus(), "保持睁眼，合格片段 0/12");
}

} // namespace
