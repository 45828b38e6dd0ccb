/*
 * Runs a KeepsakeKeeper against a scripted relay on loopback, a temporary folder, a file system
 * that fails on request and a clock that the tests control. A keeper test prepares the index and
 * the relay's answers, builds a keeper, calls sync with rounds and a mode, and lets waitUntilIdle
 * see live work through. It then compares the keeper's records with the index on disk, the
 * requests the relay saw, the times the clock woke at and the changes reported. Two short tests at
 * the end cover the system clock and the poll intervals by themselves.
 */
#include "KeepsakeTestSupport.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/LoopbackHttpServer.hpp"

#include "tessavin/keepsake/KeepsakeKeeper.hpp"
#include "tessavin/keepsake/SystemKeepsakeClock.hpp"

#include "support/doubles/FaultyFileSystem.hpp"
#include "support/doubles/VirtualKeepsakeClock.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/curl/CurlHttpClient.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

using namespace tessavin;
using keepsake_testing::at;
using keepsake_testing::uuid;
using testing_support::LoopbackHttpServer;
using testing_support::TemporaryFolder;

using VirtualClock = testing_support::VirtualKeepsakeClock;

// A clock whose waits end only when cancelled, so a live keepsake parked in one polls for as long as its
// keeper lets it. A wait nobody cancels for a long while gives up and jumps past every deadline instead,
// so a keeper that never cancels ends rather than hanging the test. The clock's end is reported: it
// comes when the keeper's state, and every worker holding it, has let go.
class ParkedClock : public KeepsakeClock {
  public:
    // Shared by test and clock, because the test still reads it after the clock is gone.
    struct Probe {
        std::mutex mutex;
        std::condition_variable changed;
        bool waiting = false;
        bool outwaited = false;
        bool destroyed = false;

        template <class Predicate> void waitUntil(Predicate predicate)
        {
            // The predicate runs with the mutex held, so it must not call change() or lock the
            // mutex itself; std::mutex is not recursive.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return predicate(*this); });
        }
        template <class F> void change(F f)
        {
            {
                // The flag has to change under the mutex: otherwise a waiter that has just tested
                // its predicate, but is not asleep yet, could miss the notification. The lock ends
                // before notify_all, so a woken waiter does not run into it.
                std::lock_guard lock(mutex);
                f(*this);
            }
            changed.notify_all();
        }
    };

    ParkedClock(kit::Date start, std::shared_ptr<Probe> probe) : now_(start), probe_(std::move(probe)) {}
    ~ParkedClock() override
    {
        // The members are destroyed only after this body, so probe_ is still valid here.
        probe_->change([](Probe& p) { p.destroyed = true; });
    }
    kit::Date now() override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // The requested duration is ignored. The loop looks at the flag every 5 ms and leaves on
    // cancellation or after 30 real seconds, measured with steady_clock because now_ stands still
    // during the wait.
    void wait(double, const std::atomic<bool>& cancelled) override
    {
        probe_->change([](Probe& p) { p.waiting = true; });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!cancelled.load()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                std::lock_guard lock(mutex_);
                // The jump of 100000 s dwarfs the 360 s a submission is given, so the keeper finds
                // its deadline passed. The outwaited flag tells the test that the wait ended this
                // way and not by cancellation.
                now_ = now_.addingTimeInterval(100'000);
                probe_->change([](Probe& p) { p.outwaited = true; });
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        probe_->change([](Probe& p) { p.waiting = false; });
    }

  private:
    std::mutex mutex_;
    kit::Date now_;
    std::shared_ptr<Probe> probe_;
};

// A relay whose answers the test sets per route; status answers are taken in order, the last repeats.
class ScriptedRelay {
  public:
    ScriptedRelay()
        : server_([this](const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c) {
              answer(request, c);
          })
    {
    }
    void onSubmit(std::string reply)
    {
        set([&] { submitReply_ = std::move(reply); });
    }
    void onStatus(std::vector<std::string> replies)
    {
        set([&] { statusReplies_ = std::move(replies); });
    }
    void onModel(std::string reply)
    {
        set([&] { modelReply_ = std::move(reply); });
    }
    // The next status request waits until `release()`.
    void holdNextStatus()
    {
        set([&] { holdStatus_ = true; });
    }
    // Returns once a status request has arrived and is being held. The flag is not cleared
    // afterwards, so this works for one hold per relay.
    void waitUntilStatusHeld()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return statusHeld_; });
    }
    void release()
    {
        set([&] { holdStatus_ = false; });
    }

    std::string url() const { return server_.url(); }
    // Gives each request as method and target, such as "GET /m/1.glb", in the order the server
    // lists them.
    std::vector<std::string> targets() const
    {
        std::vector<std::string> result;
        for (const auto& request : server_.requests()) {
            result.push_back(request.method + " " + request.target);
        }
        return result;
    }
    // The prefix includes the method: "POST" counts submissions, "GET /api/keepsake/" counts
    // status polls whatever the task.
    std::size_t count(const std::string& prefix) const
    {
        std::size_t n = 0;
        for (const std::string& target : targets()) {
            n += target.starts_with(prefix) ? 1 : 0;
        }
        return n;
    }

  private:
    // Each setter goes through here, because the server may be answering a request while the test
    // changes the script. The notification is what lets release() wake a held request.
    template <class F> void set(F change)
    {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        changed_.notify_all();
    }
    // Sorts requests by shape: a POST is a submission, a target below /api/keepsake/ a status
    // poll, and whatever remains gets the model reply, whichever path it names.
    void answer(const LoopbackHttpServer::Request& request, LoopbackHttpServer::Connection& c)
    {
        std::unique_lock lock(mutex_);
        if (request.method == "POST") {
            c.send(submitReply_);
        } else if (request.target.starts_with("/api/keepsake/")) {
            if (holdStatus_) {
                statusHeld_ = true;
                changed_.notify_all();
                // Waiting gives up the mutex, so the test can still call release(). The limit of
                // five seconds keeps a test that never releases from blocking the server for good.
                changed_.wait_for(lock, std::chrono::seconds(5), [this] { return !holdStatus_; });
            }
            // The counter runs on when onStatus installs a new list: after three polls, a new list
            // of two starts with its last reply. The list must not be empty, since size() - 1
            // would wrap around and the index would run past the end.
            const std::size_t index = std::min(statusServed_++, statusReplies_.size() - 1);
            c.send(statusReplies_[index]);
        } else {
            c.send(modelReply_);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string submitReply_ = LoopbackHttpServer::json(201, R"({"id":"task-1"})");
    std::vector<std::string> statusReplies_{
        LoopbackHttpServer::json(200, R"({"status":"success","model":"m/1.glb"})")};
    std::size_t statusServed_ = 0;
    std::string modelReply_;
    bool holdStatus_ = false;
    bool statusHeld_ = false;
    // Declared last so that it is built after, and destroyed before, the mutex and replies that
    // its handler uses.
    LoopbackHttpServer server_;
};

// Built with different arguments so that the bytes in the keepsakes folder show whether a model
// came from the relay or from the library.
const std::string liveModel = keepsake_testing::tinyGlb(32);
const std::string libraryModel = keepsake_testing::tinyGlb(24);

// Gives each test its own folder, relay, clock and file system. The library folder holds one
// usable model and one file that is no GLB; the virtual clock starts at 1000, and the times in the
// tests are counted from there.
class KeepsakeKeeperTest : public ::testing::Test {
  protected:
    KeepsakeKeeperTest()
    {
        relay.onModel(LoopbackHttpServer::reply(200, "model/gltf-binary", liveModel));
        std::filesystem::create_directories(folder.path() / "library");
        TemporaryFolder::write(folder.path() / "library" / "book.glb", libraryModel);
        TemporaryFolder::write(folder.path() / "library" / "broken.glb", "not a model at all, no.");
    }

    // The single item has the keyword "book", which the default sentence "read a book" contains.
    // Another file name leaves the match as it is and changes only the model behind it.
    KeepsakeLibrarySource library(const std::string& file = "book.glb")
    {
        KeepsakeLibrary books({KeepsakeLibrary::Item("book", KeepsakeLibrary::Keywords{{}, {"book"}}, file)});
        return KeepsakeLibrarySource::inFolder(books, folder.path() / "library");
    }

    // A test overrides just what it needs; an empty lib or ownClock stands for the one-book
    // library and the shared virtual clock. The change callback points back at the fixture, so the
    // fixture has to outlive the keeper; keepers are locals of the test body and go first.
    std::unique_ptr<KeepsakeKeeper> keeper(bool withRelay = true,
                                           std::optional<KeepsakeLibrarySource> lib = {},
                                           bool writable = true, std::shared_ptr<KeepsakeClock> ownClock = {})
    {
        KeepsakeKeeper::Configuration configuration;
        configuration.dataDirectory = folder.path() / "data";
        if (withRelay) {
            configuration.relay =
                KeepsakeRelayClient(relay.url(), std::make_shared<kit::CurlHttpClient>(), "kovanti/t");
        }
        configuration.library = lib ? std::move(lib) : std::optional<KeepsakeLibrarySource>(library());
        configuration.clock = ownClock ? std::move(ownClock) : std::shared_ptr<KeepsakeClock>(clock);
        configuration.writable = writable;
        configuration.fileSystem = fileSystem;
        configuration.onChange = [this](const KeepsakeIndex& index, bool saved) {
            // The mutex allows for reports from a thread other than the test's. Both lists grow
            // together, so equal positions belong to the same report.
            std::lock_guard lock(changesMutex);
            changes.push_back(index);
            savedFlags.push_back(saved);
        };
        return std::make_unique<KeepsakeKeeper>(std::move(configuration));
    }

    std::filesystem::path keepsakes() const { return folder.path() / "data" / "keepsakes"; }
    // Has to come before keeper() in a test, because it plays the part of what an earlier run left
    // on disk.
    void writeIndex(const KeepsakeIndex& index)
    {
        std::filesystem::create_directories(keepsakes());
        TemporaryFolder::write(keepsakes() / "index.json", index.encoded());
    }
    KeepsakeIndex indexOnDisk() const
    {
        return KeepsakeIndex::decode(TemporaryFolder::read(keepsakes() / "index.json"));
    }
    std::size_t changeCount()
    {
        std::lock_guard lock(changesMutex);
        return changes.size();
    }
    static KeepsakeRound round(int n, const std::string& sentence = "read a book")
    {
        return KeepsakeRound{uuid(n), "2025-03-01", at(1000), sentence};
    }
    // A record a previous run left: pending, created `age` seconds before now.
    static KeepsakeRecord leftOver(int n, double age)
    {
        KeepsakeRecord r = keepsake_testing::record(n);
        r.createdAt = at(1000 - age);
        // Zero is the first ordinal; a test that writes a second record with its own place sets 1
        // itself.
        r.ordinal = 0;
        return r;
    }

    static KeepsakeRecord recordOf(KeepsakeKeeper& keeper, int n)
    {
        // A missing record is reported as a failure and replaced by a default one, so the test
        // goes on to its other checks instead of dereferencing an empty optional.
        const std::optional<KeepsakeRecord> found = keeper.current().record(uuid(n));
        if (!found) {
            ADD_FAILURE() << "no record " << n;
            return KeepsakeRecord{};
        }
        return *found;
    }

    TemporaryFolder folder;
    ScriptedRelay relay;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>(at(1000));
    std::shared_ptr<kit::FaultyFileSystem> fileSystem = std::make_shared<kit::FaultyFileSystem>();
    std::mutex changesMutex;
    std::vector<KeepsakeIndex> changes;
    std::vector<bool> savedFlags; ///< each report's word on whether the index reached the disk
};

TEST_F(KeepsakeKeeperTest, ALiveKeepsakeArrivesFromTheRelay)
{
    auto keeper = this->keeper();
    EXPECT_TRUE(std::filesystem::exists(keepsakes() / "index.json"))
        << "a first opening writes the fresh index";
    // The index written on opening is not reported as a change.
    EXPECT_EQ(changeCount(), 0u);
    keeper->sync({round(1, "读一本书")}, KeepsakeMode::live());
    keeper->waitUntilIdle();

    const KeepsakeRecord record = recordOf(*keeper, 1);
    EXPECT_EQ(record.state, KeepsakeState::ready);
    EXPECT_EQ(record.source, KeepsakeSource::tripoLive);
    EXPECT_EQ(record.lang, "zh");
    EXPECT_EQ(record.relayTaskID, std::optional<std::string>("task-1"));
    EXPECT_EQ(record.relaySubmittedAt, std::optional<kit::Date>(at(1000)));
    EXPECT_FALSE(record.fallbackReason);
    EXPECT_EQ(record.modelFile, KeepsakeStore::modelFileName(uuid(1)));
    EXPECT_EQ(TemporaryFolder::read(keepsakes() / *record.modelFile), liveModel);
    EXPECT_EQ(indexOnDisk(), keeper->current());
    // The whole live route in order: submit, ask for the status once, fetch the model under the
    // path that the status named.
    EXPECT_EQ(relay.targets(),
              (std::vector<std::string>{"POST /api/keepsake", "GET /api/keepsake/task-1", "GET /m/1.glb"}));
    // One wake only: the first poll comes 3 s after the start at 1000 and already finds success.
    EXPECT_EQ(clock->wakes(), std::vector<kit::Date>{at(1003)});
}

TEST_F(KeepsakeKeeperTest, EveryFailureOnTheLiveRoadEndsInTheLibraryWithItsReason)
{
    struct Row {
        const char* name;
        std::string submit;
        std::vector<std::string> status;
        std::string model;
        std::string reason;
    };
    const std::string ok = LoopbackHttpServer::json(201, R"({"id":"task-1"})");
    const std::vector<std::string> success{
        LoopbackHttpServer::json(200, R"({"status":"success","model":"m/1.glb"})")};
    const std::string model = LoopbackHttpServer::reply(200, "model/gltf-binary", liveModel);
    // Each row breaks one step and leaves the later replies good, so the reason names that step.
    // In the last row the relay would serve a valid model for whatever path is asked, so
    // "download" can only come from the path itself being refused: %2e%2e/x decodes to ../x.
    const Row rows[] = {
        {"rate limited", LoopbackHttpServer::json(429, R"({"error":"quota"})"), success, model, "quota"},
        {"bad response", LoopbackHttpServer::json(201, "{}"), success, model, "bad-response"},
        {"refused", ok, {LoopbackHttpServer::json(200, R"({"status":"refused"})")}, model, "refused"},
        {"unknown task", ok, {LoopbackHttpServer::json(404, "")}, model, "unknown-task"},
        {"no model", ok, {LoopbackHttpServer::json(200, R"({"status":"success"})")}, model, "no-model"},
        {"download 404", ok, success, LoopbackHttpServer::reply(404, "text/plain", ""), "download"},
        {"not a model", ok, success, LoopbackHttpServer::reply(200, "text/plain", std::string(40, 'x')),
         "download"},
        {"unsafe model path",
         ok,
         {LoopbackHttpServer::json(200, R"({"status":"success","model":"%2e%2e/x"})")},
         model,
         "download"},
    };
    // The rows share one folder, so each keeper also loads the finished keepsakes of the rows
    // before it. A new number per row keeps the rounds apart.
    int n = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        relay.onSubmit(row.submit);
        relay.onStatus(row.status);
        relay.onModel(row.model);
        auto keeper = this->keeper();
        keeper->sync({round(n)}, KeepsakeMode::live());
        keeper->waitUntilIdle();
        const KeepsakeRecord record = *keeper->current().record(uuid(n));
        EXPECT_EQ(record.state, KeepsakeState::ready);
        EXPECT_EQ(record.source, KeepsakeSource::tripoLibrary);
        EXPECT_EQ(record.libraryID, std::optional<std::string>("book"));
        EXPECT_EQ(record.fallbackReason, std::optional<std::string>(row.reason));
        EXPECT_EQ(TemporaryFolder::read(keepsakes() / *record.modelFile), libraryModel);
        ++n;
    }
}

TEST_F(KeepsakeKeeperTest, WithoutALibraryModelTheKeepsakeFailsWithTheReason)
{
    relay.onStatus({LoopbackHttpServer::json(200, R"({"status":"refused"})")});
    // With the relay refusing and the library file unusable, no source is left. The reason on the
    // record stays the relay's, not the library's.
    auto keeper = this->keeper(true, library("broken.glb"));
    keeper->sync({round(1)}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    const KeepsakeRecord record = recordOf(*keeper, 1);
    EXPECT_EQ(record.state, KeepsakeState::failed);
    EXPECT_EQ(record.source, KeepsakeSource::tripoLibrary);
    EXPECT_EQ(record.fallbackReason, std::optional<std::string>("refused"));
    EXPECT_FALSE(record.modelFile);
}

// A library model that cannot be used fails its keepsake, and the log says which file and why.
TEST_F(KeepsakeKeeperTest, AnUnusableLibraryModelIsLoggedWithTheReason)
{
    struct Row {
        const char* file;
        const char* reason;
    };
    const Row rows[] = {
        {"broken.glb", "broken.glb is not a GLB model"},
        {"absent.glb", "absent.glb not found"},
    };
    int n = 1;
    for (const Row& row : rows) {
        // One capture per row, so a line logged for the first file cannot satisfy the check for
        // the second.
        const kit::LogCapture log;
        auto keeper = this->keeper(false, library(row.file));
        keeper->sync({round(n)}, KeepsakeMode::library("undecided"));
        keeper->waitUntilIdle();
        EXPECT_EQ(recordOf(*keeper, n).state, KeepsakeState::failed) << row.file;
        EXPECT_FALSE(log.matching(std::string("library keepsake model unusable: ") + row.reason).empty())
            << row.file;
        ++n;
    }
}

TEST_F(KeepsakeKeeperTest, AResumedKeepsakeIsPolledForTwentySecondsThenTimesOut)
{
    KeepsakeRecord submitted = leftOver(1, 600);
    submitted.relayTaskID = "task-1";
    // Submitted 600 s ago, so its 360 s ran out at 760, before this keeper opened. It still gets
    // polled, which lets a model that was finished in the meantime be collected.
    submitted.relaySubmittedAt = at(1000 - 600);
    writeIndex(KeepsakeIndex(at(0), {submitted}));
    relay.onStatus({LoopbackHttpServer::json(200, R"({"status":"running","progress":10})")});
    auto keeper = this->keeper();
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    // The waits are 3, 3.5, 4, 4.5 and 5 s, which add up to the 20 s of the name: 1000 + 20 =
    // 1020.
    EXPECT_EQ(clock->wakes(), (std::vector<kit::Date>{at(1003), at(1006.5), at(1010.5), at(1015), at(1020)}));
    EXPECT_EQ(relay.count("GET /api/keepsake/task-1"), 5u);
    EXPECT_EQ(relay.count("POST"), 0u);
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("timeout"));
}

TEST_F(KeepsakeKeeperTest, ASubmissionShortlyBeforeARestartIsPolledUntilItsDeadline)
{
    KeepsakeRecord submitted = leftOver(1, 100);
    submitted.relayTaskID = "task-1";
    // The deadline counts from the submission, not from the restart: 900 + 360 = 1260, which is
    // later than the 20 s that a resumed keepsake gets at least.
    submitted.relaySubmittedAt = at(900);
    writeIndex(KeepsakeIndex(at(0), {submitted}));
    relay.onStatus({LoopbackHttpServer::json(503, "")});
    auto keeper = this->keeper();
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    const auto wakes = clock->wakes();
    ASSERT_FALSE(wakes.empty());
    EXPECT_EQ(wakes.back(), at(900 + 360));
    // One request per wake, so a 503 does not end the polling; the keeper tries again at the next
    // interval.
    EXPECT_EQ(relay.count("GET /api/keepsake/"), wakes.size());
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("timeout"));
}

TEST_F(KeepsakeKeeperTest, TurningConsentOffEndsAPollingKeepsake)
{
    relay.onStatus({LoopbackHttpServer::json(200, R"({"status":"running"})")});
    // Set before the sync, since the first poll may arrive as soon as the keepsake has been
    // submitted.
    relay.holdNextStatus();
    auto keeper = this->keeper();
    keeper->sync({round(1)}, KeepsakeMode::live());
    relay.waitUntilStatusHeld();
    // The sync leaves the running keepsake to its worker; the cancelled request may end it at once, so
    // only the reason tells who ended it: the sync's own would be "not-enabled".
    keeper->sync({}, KeepsakeMode::library("not-enabled"));
    relay.release();
    keeper->waitUntilIdle();
    const KeepsakeRecord record = recordOf(*keeper, 1);
    EXPECT_EQ(record.state, KeepsakeState::ready);
    EXPECT_EQ(record.fallbackReason, std::optional<std::string>("consent-off"));
}

TEST_F(KeepsakeKeeperTest, ReleasingTheKeeperNeverWaitsForALiveKeepsakeAndDropsWhatItLearns)
{
    relay.onStatus({LoopbackHttpServer::json(200, R"({"status":"running"})")});
    auto probe = std::make_shared<ParkedClock::Probe>();
    // The clock is handed over without keeping a reference here. If the test held one, the clock
    // would not be destroyed with the keeper's state and the wait for destroyed below would not
    // return.
    auto keeper = this->keeper(true, std::nullopt, true, std::make_shared<ParkedClock>(at(1000), probe));
    keeper->sync({round(1)}, KeepsakeMode::live());
    // The worker is now parked before its first poll, with the submission already saved, so the
    // index read next contains the task to resume.
    probe->waitUntil([](const ParkedClock::Probe& p) { return p.waiting; });
    const std::string submitted = TemporaryFolder::read(keepsakes() / "index.json");
    const std::size_t reported = changeCount();

    keeper.reset();
    {
        std::lock_guard lock(probe->mutex);
        EXPECT_FALSE(probe->outwaited) << "the owner waited for the keepsake's task to end by itself";
    }
    // The file and the reports are compared only once the last holder of the clock has let go;
    // before that, a worker could still write and the check would pass too early.
    probe->waitUntil([](const ParkedClock::Probe& p) { return p.destroyed; });
    EXPECT_EQ(TemporaryFolder::read(keepsakes() / "index.json"), submitted) << "no consent-off, no library";
    EXPECT_EQ(changeCount(), reported);
    EXPECT_EQ(relay.count("GET "), 0u);

    // Left as it was, the keepsake is resumed by the next keeper of the folder.
    relay.onStatus({LoopbackHttpServer::json(200, R"({"status":"success","model":"m/1.glb"})")});
    auto next = this->keeper();
    next->sync({}, KeepsakeMode::live());
    next->waitUntilIdle();
    const KeepsakeRecord record = recordOf(*next, 1);
    EXPECT_EQ(record.state, KeepsakeState::ready);
    EXPECT_EQ(record.source, KeepsakeSource::tripoLive);
    // Still the one submission of the first keeper: the second picked up the saved task and did
    // not send the round again.
    EXPECT_EQ(relay.count("POST "), 1u);
}

TEST_F(KeepsakeKeeperTest, ALateRecordGoesToTheLibraryUnlessItWasHeld)
{
    // Never submitted and 361 s old, one second over the 360 s limit, so it is not sent to the
    // relay any more.
    writeIndex(KeepsakeIndex(at(0), {leftOver(1, 361)}));
    {
        auto keeper = this->keeper();
        keeper->sync({}, KeepsakeMode::live());
        keeper->waitUntilIdle();
        EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("late"));
    }
    EXPECT_EQ(relay.count("POST"), 0u);

    // The first keeper has ended with its block, so its folder can be cleared and the next keeper
    // starts with no records.
    std::filesystem::remove_all(keepsakes());
    auto keeper = this->keeper();
    keeper->sync({round(2)}, KeepsakeMode::hold());
    EXPECT_EQ(recordOf(*keeper, 2).state, KeepsakeState::pending);
    // An hour is ten times the limit that made the first record late, yet the held one still goes
    // to the relay: time spent on hold is not counted against it.
    clock->advance(3600);
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    EXPECT_EQ(recordOf(*keeper, 2).source, KeepsakeSource::tripoLive);
    EXPECT_EQ(relay.count("POST"), 1u);
}

TEST_F(KeepsakeKeeperTest, ModesWithoutARelay)
{
    auto keeper = this->keeper(false);
    // Live mode without a relay falls back to the library with its own reason, while the library
    // mode passes on the reason it was given.
    keeper->sync({round(1)}, KeepsakeMode::live());
    keeper->sync({round(2)}, KeepsakeMode::library("undecided"));
    keeper->waitUntilIdle();
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("not-configured"));
    EXPECT_EQ(recordOf(*keeper, 2).fallbackReason, std::optional<std::string>("undecided"));
    EXPECT_EQ(recordOf(*keeper, 2).ordinal, 1);
}

TEST_F(KeepsakeKeeperTest, FailedKeepsakesAreRetriedOncePerKeeper)
{
    KeepsakeRecord refused = leftOver(1, 10);
    refused.state = KeepsakeState::failed;
    refused.fallbackReason = "refused";
    // Fails without a reason of its own, unlike the first record. The retry gives this one "retry"
    // and leaves "refused" on the other.
    KeepsakeRecord bare = leftOver(2, 10);
    bare.state = KeepsakeState::failed;
    bare.ordinal = 1;
    writeIndex(KeepsakeIndex(at(0), {refused, bare}));
    {
        // The broken library makes the retry fail again, so both records are still failed when the
        // next keeper opens the folder.
        auto keeper = this->keeper(false, library("broken.glb"));
        keeper->sync({}, KeepsakeMode::library("undecided"));
        const std::size_t afterFirst = changeCount();
        EXPECT_EQ(afterFirst, 2u);
        keeper->sync({}, KeepsakeMode::library("undecided"));
        EXPECT_EQ(changeCount(), afterFirst) << "the retry pass runs once";
        EXPECT_EQ(recordOf(*keeper, 2).fallbackReason, std::optional<std::string>("retry"));
    }
    // A new keeper has a retry pass of its own, and with a usable library both keepsakes become
    // ready. The records are read right after sync, so library work has to be finished when it
    // returns.
    auto keeper = this->keeper(false);
    keeper->sync({}, KeepsakeMode::library("undecided"));
    EXPECT_EQ(recordOf(*keeper, 1).state, KeepsakeState::ready);
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("refused"));
    EXPECT_EQ(recordOf(*keeper, 2).state, KeepsakeState::ready);
}

TEST_F(KeepsakeKeeperTest, AReadyKeepsakeIsNeverChangedAndIsPresentedOnce)
{
    KeepsakeRecord ready = leftOver(1, 10);
    ready.state = KeepsakeState::ready;
    ready.source = KeepsakeSource::tripoLive;
    // No such file exists in the folder, and the record is still expected to stay exactly as
    // written.
    ready.modelFile = "x.glb";
    ready.relayTaskID = "t";
    writeIndex(KeepsakeIndex(at(0), {ready, leftOver(2, 10)}));
    auto keeper = this->keeper(false, library("broken.glb"));
    keeper->sync({}, KeepsakeMode::library("not-enabled"));
    EXPECT_EQ(recordOf(*keeper, 1), ready);
    EXPECT_EQ(recordOf(*keeper, 2).state, KeepsakeState::failed);
    const std::size_t before = changeCount();
    keeper->markPresented(uuid(2));
    EXPECT_EQ(changeCount(), before) << "a failed keepsake is not presented";
    keeper->markPresented(uuid(1));
    // Moved on so that a second presentation would show: the stored time has to stay 1000 and not
    // become 1005.
    clock->advance(5);
    keeper->markPresented(uuid(1));
    EXPECT_EQ(changeCount(), before + 1);
    EXPECT_EQ(indexOnDisk().record(uuid(1))->presentedAt, std::optional<kit::Date>(at(1000)));
    keeper->sync({}, KeepsakeMode::library("not-enabled"));
    EXPECT_EQ(changeCount(), before + 1) << "nothing pending and the retry pass spent: no commit";
}

TEST_F(KeepsakeKeeperTest, AFailedCommitStillReportsAndTheNextOperationSavesEverything)
{
    auto keeper = this->keeper(false);
    // -1 keeps the failure going until heal(); the tests below pass 1, which fails a single save.
    fileSystem->fail(kit::FaultyFileSystem::Operation::publish, EIO, -1);
    kit::LogCapture capture;
    keeper->sync({round(1)}, KeepsakeMode::hold());
    EXPECT_EQ(changeCount(), 1u);
    EXPECT_EQ(changes.back().records.size(), 1u);
    EXPECT_EQ(capture.matching("keepsake index not saved: ").size(), 1u);
    EXPECT_TRUE(indexOnDisk().records.empty());
    keeper->sync({}, KeepsakeMode::hold());
    EXPECT_EQ(capture.matching("keepsake index not saved: ").size(), 2u) << "an empty sync tries again";
    // The second sync failed as well but changed no record, so it added a log line and no report.
    EXPECT_FALSE(keeper->indexSaved());
    fileSystem->heal();
    keeper->sync({}, KeepsakeMode::hold());
    EXPECT_EQ(changeCount(), 2u) << "the save that catches up is reported, so no one goes on waiting for it";
    // The first report carries the new record with saved as false, the second the same record once
    // it is on disk.
    EXPECT_EQ(savedFlags, (std::vector<bool>{false, true}));
    EXPECT_TRUE(keeper->indexSaved());
    EXPECT_EQ(indexOnDisk(), keeper->current());
}

TEST_F(KeepsakeKeeperTest, NoSubmissionUnlessTheDiskKnowsOfIt)
{
    auto keeper = this->keeper();
    keeper->sync({round(1)}, KeepsakeMode::hold());
    // Set only after the hold sync, because opening the keeper and adding the round save the index
    // too and would use up the one failure.
    fileSystem->fail(kit::FaultyFileSystem::Operation::publish, EIO, 1);
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    // The index has to be saved before the request goes out. Sent the other way round, a crash in
    // between would leave a submission that the next run knows nothing about and could repeat.
    EXPECT_EQ(relay.count("POST"), 0u);
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    EXPECT_EQ(relay.count("POST"), 0u);
    // The second sync can save again but does not submit either; the keepsake ends its live route
    // as "interrupted".
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("interrupted"));
    EXPECT_EQ(indexOnDisk(), keeper->current());
}

TEST_F(KeepsakeKeeperTest, ACreationSaveThatFailsIsLoggedAndRetried)
{
    // Set before the keeper exists, so that it hits the very first write of the index.
    fileSystem->fail(kit::FaultyFileSystem::Operation::publish, EIO, 1);
    kit::LogCapture capture;
    auto keeper = this->keeper(false);
    EXPECT_EQ(capture.matching("keepsake index not saved").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(keepsakes() / "index.json"));
    EXPECT_FALSE(keeper->indexSaved());
    keeper->sync({}, KeepsakeMode::hold());
    EXPECT_EQ(indexOnDisk(), keeper->current());
    EXPECT_EQ(changeCount(), 1u);
    // Nothing was added to the index, yet the sync reports a change, because the state of the save
    // went from failed to done.
    EXPECT_EQ(savedFlags, (std::vector<bool>{true}));
}

TEST_F(KeepsakeKeeperTest, ReadOnlyKeepersChangeNothing)
{
    {
        auto keeper = this->keeper(true, std::nullopt, false);
        EXPECT_TRUE(keeper->current().records.empty());
        // With no index to read and none to create, the start lies far beyond the clock's 1000 and
        // not at the current time.
        EXPECT_GT(keeper->current().startedAt, at(1e9));
        EXPECT_FALSE(std::filesystem::exists(keepsakes()));
    }
    KeepsakeRecord ready = leftOver(1, 10);
    ready.state = KeepsakeState::ready;
    writeIndex(KeepsakeIndex(at(0), {ready, leftOver(2, 10)}));
    const std::string before = TemporaryFolder::read(keepsakes() / "index.json");
    auto keeper = this->keeper(true, std::nullopt, false);
    // Three things that would otherwise change something: a new round, a pending record to work on
    // and a ready one to present. Neither the file, the reports nor the relay may show a trace of
    // them.
    keeper->sync({round(3)}, KeepsakeMode::live());
    keeper->markPresented(uuid(1));
    keeper->waitUntilIdle();
    EXPECT_EQ(keeper->current().records.size(), 2u);
    EXPECT_EQ(TemporaryFolder::read(keepsakes() / "index.json"), before);
    EXPECT_EQ(changeCount(), 0u);
    EXPECT_TRUE(relay.targets().empty());
}

TEST_F(KeepsakeKeeperTest, ANewerIndexIsKeptAsideAndTheKeeperStartsFresh)
{
    std::filesystem::create_directories(keepsakes());
    const std::string newer = R"({"schemaVersion":2,"startedAt":"2025-03-01T08:00:00Z","records":[]})";
    TemporaryFolder::write(keepsakes() / "index.json", newer);
    auto keeper = this->keeper();
    EXPECT_TRUE(keeper->isWritable());
    ASSERT_TRUE(keeper->preservedIndex());
    // The name carries the schema version, 2, that this keeper could not take over.
    EXPECT_EQ(keeper->preservedIndex()->filename(), "index.future-v2-1740820600.json");
    EXPECT_EQ(TemporaryFolder::read(*keeper->preservedIndex()), newer);
    EXPECT_EQ(indexOnDisk(), KeepsakeIndex(at(1000), {})) << "the fresh index is written at once";
    keeper->sync({round(1)}, KeepsakeMode::library("undecided"));
    keeper->waitUntilIdle();
    EXPECT_EQ(recordOf(*keeper, 1).state, KeepsakeState::ready) << "later rounds get their keepsakes";
    EXPECT_EQ(indexOnDisk().records.size(), 1u);
    EXPECT_EQ(TemporaryFolder::read(*keeper->preservedIndex()), newer);
}

TEST_F(KeepsakeKeeperTest, AnEditedTaskIdentifierIsNeverSent)
{
    KeepsakeRecord edited = leftOver(1, 30);
    edited.relayTaskID = "../../admin";
    // Submitted 30 s ago, well inside the 360 s, so lateness cannot be what ends it. The
    // identifier alone is refused, before a single request is made.
    edited.relaySubmittedAt = at(970);
    writeIndex(KeepsakeIndex(at(0), {edited}));
    auto keeper = this->keeper();
    keeper->sync({}, KeepsakeMode::live());
    keeper->waitUntilIdle();
    EXPECT_EQ(recordOf(*keeper, 1).fallbackReason, std::optional<std::string>("unknown-task"));
    EXPECT_TRUE(relay.targets().empty());
}

TEST(SystemKeepsakeClockTest, AWaitEndsAtCancellationNotAtItsEnd)
{
    SystemKeepsakeClock clock;
    std::atomic<bool> cancelled{false};
    // Sets the flag while the main thread is inside wait(). It captures the flag by reference, so
    // it has to be joined before the test returns.
    std::thread canceller([&cancelled] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancelled = true;
    });
    const auto start = std::chrono::steady_clock::now();
    clock.wait(10, cancelled);
    // Measured before the join, so that the time covers the wait alone.
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    canceller.join();
    // Unheard, the cancellation would leave the full ten seconds to run; a loaded machine only adds to that.
    EXPECT_LT(waited, 10.0);
    const kit::Date before = clock.now();
    // The flag is still set, so this wait is cancelled from the start; the one after it shows that
    // a negative duration is accepted as well.
    clock.wait(0.05, cancelled);
    clock.wait(-1, cancelled);
    EXPECT_GE(clock.now(), before);
}

TEST(KeepsakeKeeperTiming, PollIntervals)
{
    // The interval is 3 + 0.5 × n seconds, capped at 5: n = 1 gives 3.5, n = 4 reaches the cap and
    // n = 40 stays there. Together with a first wait of 3 s this produces the wake times expected
    // of the resumed keepsake above.
    EXPECT_EQ(KeepsakeKeeper::pollInterval(1), 3.5);
    EXPECT_EQ(KeepsakeKeeper::pollInterval(2), 4.0);
    EXPECT_EQ(KeepsakeKeeper::pollInterval(4), 5.0);
    EXPECT_EQ(KeepsakeKeeper::pollInterval(40), 5.0);
}

} // namespace
