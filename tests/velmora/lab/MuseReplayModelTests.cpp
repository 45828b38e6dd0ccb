// The offline replay model on an executor the test runs by hand: what each way a replay can end publishes,
// and that the outcome always arrives through the main queue with the model still alive.
#include "ReplayJournals.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/headband/MuseReplayAnalysis.hpp"
#include "velmora/lab/MuseReplayModel.hpp"
#include "velmora/lab/MuseReplayWorkers.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"

#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using velmora::MuseReplayModel;
using velmora::MuseReplayWorkers;

// The error a cancelled replay must publish, compared word for word, so it depends on the Chinese
// catalogue the fixture switches on.
const std::string cancelledText = "回放已取消";

// Runs the analysis directly, with a question that never reports a cancellation, and returns the
// message it throws. Tests use that message as the expected model error, so its wording is not
// repeated here. An empty result means that the analysis accepted the file.
std::string analysisError(const std::filesystem::path& path)
{
    try {
        tessavin::MuseReplayAnalysis::run(path, [] { return false; });
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Splits a replay into steps a test takes one by one. Confirming a file makes the model hand a job
// to the executor, which only stores it in `jobs`; running the job posts the outcome to `queue`,
// and draining the queue publishes it. Between the steps a test can look at the model or cancel
// it.
class MuseReplayModelTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // The suite records one journal and shares it, so a test must only read it; damaged
        // variants are written to the test's own `folder`.
        journals = std::make_unique<testing_support::TemporaryFolder>();
        replay_test::recordJournal(complete(), 12);
    }
    static void TearDownTestSuite() { journals.reset(); }
    static std::filesystem::path complete() { return *journals / "Muse-complete.jsonl"; }

    MuseReplayModelTest()
    {
        // The test's thread plays the main thread: it is the one that drains the queue later.
        queue.bindToCurrentThread();
        make();
    }

    // Replaces the model and subscribes to the new one, while panels, queue and waiting jobs stay.
    // With no `analysis` given the model uses its own. `announcements` is not reset, so it keeps
    // counting across models.
    void make(MuseReplayModel::Analysis analysis = {})
    {
        MuseReplayModel::Services services;
        services.panels = panels;
        services.mainQueue = &queue;
        services.executor = [this](MuseReplayModel::Job job) { jobs.push_back(std::move(job)); };
        services.analysis = std::move(analysis);
        model = std::make_shared<MuseReplayModel>(std::move(services));
        announcing = model->willChange.subscribe([this] { ++announcements; });
    }

    // Confirms `path` in the panel the next choice opens.
    void choose(const std::filesystem::path& path)
    {
        // The answer has to be scripted before the panel opens, because a panel without one counts
        // as dismissed.
        panels->answerOpen({path});
        model->choose();
    }
    // Runs the one waiting job as its worker would, then publishes on the main thread.
    void finish()
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(jobs.size(), 1u);
        // Taken off the deque before it runs, so `jobs` holds only replays that have not been
        // started.
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job.run();
        EXPECT_TRUE(model->busy()) << "the outcome is published on the main thread only";
        queue.drain();
    }

    static inline std::unique_ptr<testing_support::TemporaryFolder> journals;
    kit_harness::Language chinese{"zh_CN.UTF-8", velmora::L10n::catalog()};
    testing_support::TemporaryFolder folder;
    // The model keeps a plain pointer to this queue. Members are destroyed in reverse order, so
    // declaring it before `jobs` and `model` makes it outlive both.
    kit::MainQueue queue;
    std::shared_ptr<kit::ScriptedFilePanels> panels = std::make_shared<kit::ScriptedFilePanels>();
    std::deque<MuseReplayModel::Job> jobs;
    std::shared_ptr<MuseReplayModel> model;
    int announcements = 0;
    kit::Subscription announcing;
};

TEST_F(MuseReplayModelTest, ACompleteJournalPublishesItsReportAndTheFileIsNotTouched)
{
    // Read before the replay, to compare the contents byte for byte at the end.
    const auto before = journal_test::readFile(complete());
    choose(complete());
    ASSERT_EQ(panels->openRequests().size(), 1u);
    const auto& asked = panels->openRequests().front();
    EXPECT_EQ(asked.title, "选择主动保存的 Muse JSONL 记录");
    EXPECT_TRUE(asked.extensions.empty()) << "any single file can be chosen";
    EXPECT_FALSE(asked.allowsMultiple);
    EXPECT_FALSE(asked.choosesDirectories);
    EXPECT_FALSE(asked.folder);
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(announcements, 3); // busy, report, error: each announced before it changes

    finish();
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(model->error());
    ASSERT_TRUE(model->report());
    EXPECT_TRUE(model->report()->complete);
    EXPECT_EQ(model->report()->differentWindows, 0);
    EXPECT_EQ(journal_test::readFile(complete()), before);
}

// Each way a replay ends, and what it leaves published.
TEST_F(MuseReplayModelTest, EveryEndingPublishesExactlyOneOutcome)
{
    const auto notJournal = folder / "notes.txt";
    testing_support::TemporaryFolder::write(notJournal, "hello\n");
    const auto fifo = folder / "pipe.jsonl";
    // Nothing ever writes to this pipe. The job runs on the test's own thread, so an analysis that
    // waited for a writer would hang the whole test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto cut = folder / "Muse-cut.jsonl";
    replay_test::cutShort(complete(), cut);

    // The moment of the cancellation, relative to the analysis asking whether it was cancelled.
    enum class Cancel { never, beforeOpening, betweenEntries, afterLastCheck };
    struct Row {
        const char* name;
        std::filesystem::path file;
        Cancel cancel;
        std::optional<std::string> error; // none: a report
    };
    // The expected errors of the first two files come from running the analysis on them directly.
    // A cancellation after the last check comes too late: the analysis has already finished, so
    // its report stands.
    const std::vector<Row> rows = {
        {"not a journal", notJournal, Cancel::never, analysisError(notJournal)},
        {"a FIFO", fifo, Cancel::never, analysisError(fifo)},
        {"cut short", cut, Cancel::never, std::nullopt},
        {"cancelled before opening", complete(), Cancel::beforeOpening, cancelledText},
        {"cancelled between entries", complete(), Cancel::betweenEntries, cancelledText},
        {"cancelled after the last check", complete(), Cancel::afterLastCheck, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty expected error would mean that the analysis accepted a file it should refuse,
        // and the row would prove nothing.
        ASSERT_FALSE(row.error && row.error->empty());
        int asks = 0;
        // The real analysis; the third question comes after 128 entries, in the middle of the journal.
        make([&](const std::filesystem::path& path, const std::function<bool()>& cancelled) {
            // Wraps the model's own question to count how often it is asked. At the third time the
            // model is cancelled before the question is passed on, so that same question can
            // already answer yes.
            return tessavin::MuseReplayAnalysis::run(path, [&] {
                if (++asks == 3 && row.cancel == Cancel::betweenEntries) {
                    model->cancel();
                }
                return cancelled();
            });
        });
        choose(row.file);
        if (row.cancel == Cancel::beforeOpening) {
            model->cancel();
            EXPECT_TRUE(model->busy()) << "cancelling changes nothing until the outcome arrives";
        }
        ASSERT_EQ(jobs.size(), 1u);
        jobs.front().run();
        jobs.pop_front();
        if (row.cancel == Cancel::afterLastCheck) {
            // The job has returned but its outcome still waits in the queue, so the cancellation
            // falls between the end of the analysis and the publication.
            model->cancel();
        }
        queue.drain();
        EXPECT_FALSE(model->busy());
        EXPECT_EQ(model->error(), row.error);
        EXPECT_EQ(model->report().has_value(), !row.error);
        if (row.cancel == Cancel::beforeOpening) {
            // One question is asked before the file is opened, and its answer ends the analysis.
            EXPECT_EQ(asks, 1) << "nothing is read after a cancellation before opening";
        }
        // A cut journal still gives a report, but one marked as not complete.
        if (row.file == cut) {
            EXPECT_FALSE(model->report()->complete);
        }
    }
}

TEST_F(MuseReplayModelTest, ASecondReplayClearsTheOldErrorAsSoonAsItsFileIsConfirmed)
{
    const auto notJournal = folder / "notes.txt";
    // Valid JSON this time, yet still refused as a journal.
    testing_support::TemporaryFolder::write(notJournal, "{}\n");
    choose(notJournal);
    finish();
    ASSERT_TRUE(model->error());

    choose(complete());
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(model->error()) << "cleared before the analysis ends";
    EXPECT_FALSE(model->report());
    finish();
    EXPECT_FALSE(model->error());
    EXPECT_TRUE(model->report());
}

TEST_F(MuseReplayModelTest, ADismissedPanelLeavesTheEarlierOutcomeUntouched)
{
    choose(complete());
    finish();
    ASSERT_TRUE(model->report());
    const auto report = *model->report();
    // Counts from here on, so that a dismissed panel must announce nothing at all.
    announcements = 0;

    model->choose(); // the script has no answer: the panel is dismissed
    EXPECT_EQ(panels->openRequests().size(), 2u);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(model->busy());
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->events, report.events);

    panels->answerOpen({}); // confirmed without a file
    model->choose();
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(model->report());
}

TEST_F(MuseReplayModelTest, NoSecondPanelOpensWhileAReplayRuns)
{
    choose(complete());
    model->choose();
    EXPECT_EQ(panels->openRequests().size(), 1u);
    EXPECT_EQ(jobs.size(), 1u);
    finish();
    EXPECT_TRUE(model->report());
}

TEST_F(MuseReplayModelTest, TheModelLivesUntilItsOutcomeIsPublished)
{
    choose(complete());
    std::weak_ptr<MuseReplayModel> watched = model;
    // The test gives up its own hold on the model, which leaves the waiting job as the owner.
    announcing.reset();
    model.reset(); // the view that owned it is gone
    EXPECT_FALSE(watched.expired());
    auto job = std::move(jobs.front());
    jobs.clear();
    job.run();
    // Destroys the job and what it captured, so only the outcome posted to the queue can still
    // hold the model.
    job = {};
    EXPECT_FALSE(watched.expired()) << "the outcome on its way holds the model";
    std::optional<bool> busy;
    // `busy` gets a value only if the model can still be locked after the publication, so the
    // comparison with false below also proves that it was alive then. The lock ends with the `if`
    // and does not prolong the model's life.
    queue.post([&] {
        if (auto alive = watched.lock()) {
            busy = alive->busy();
        }
    });
    // The publication runs first, the probe after it.
    queue.drain();
    EXPECT_EQ(busy, false);
    EXPECT_TRUE(watched.expired()) << "and lets it go once it is published";
}

// The process's workers: a lowered priority per thread, and no replay left running at exit.
TEST(MuseReplayWorkers, RunAtALowerPriorityAndAreCancelledAndJoinedAtTheEnd)
{
    // On Linux the nice value belongs to a thread, so asking with a thread id tells the worker's
    // value from the test's own.
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    std::promise<int> started;
    auto seen = started.get_future();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        // The inner scope destroys the set before `ended` is checked.
        MuseReplayWorkers workers;
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        workers.run({cancelled, [&started, cancelled, ended] {
                         started.set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
                         // An atomic wait returns once the value has changed and a notification
                         // has come, so the set must both store true and notify; otherwise joining
                         // this worker would never end.
                         cancelled->wait(false); // a replay that only a cancellation ends
                         ended->store(true);
                     }});
        // `get()` blocks until the worker has started. Linux caps nice values at 19, so a test
        // already running at 19 expects 19 again.
        EXPECT_EQ(seen.get(), std::min(own + MuseReplayWorkers::niceIncrement, 19));
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), own) << "only the worker yields";
        EXPECT_EQ(workers.count(), 1u);
    }
    EXPECT_TRUE(ended->load()) << "ending the set cancels the worker and waits for it";
}

TEST(MuseReplayWorkers, AFifoReplayOnARealWorkerEndsWithTheReadersError)
{
    testing_support::TemporaryFolder folder;
    const auto fifo = folder / "pipe.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    kit::MainQueue queue;
    queue.bindToCurrentThread();
    std::promise<void> posted;
    // Posting the outcome wakes the queue, which lets the test wait for a real thread without
    // polling.
    queue.setWaker([&posted] { posted.set_value(); });
    // Declared after the queue and the promise, so its workers are joined before either of them is
    // destroyed.
    MuseReplayWorkers workers;
    auto panels = std::make_shared<kit::ScriptedFilePanels>();
    auto model = std::make_shared<MuseReplayModel>(MuseReplayModel::Services{
        panels, &queue, [&workers](MuseReplayModel::Job job) { workers.run(std::move(job)); }, {}, {}});
    panels->answerOpen({fifo});
    model->choose();
    ASSERT_TRUE(model->busy());
    posted.get_future().wait(); // no writer ever opens the FIFO: the worker must not wait for one
    // The promise can be set only once, so the waker is taken away before the queue is used
    // further.
    queue.setWaker({});
    queue.drain();
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->error(), analysisError(fifo));
    EXPECT_FALSE(model->report());
}

} // namespace
