#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/store/RecordFileSupport.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

// A read that fails for a moment (EIO, EINTR) is tried again for every file the store reads, as it is for
// the primary: one bad moment of the disk used to fail a whole save over a backup tier, hide a past day
// for the rest of the run, recover the record from an older backup than need be, or refuse a restore.

namespace {

using Operation = kit::FaultyFileSystem::Operation;
using store_test::berlin;
using store_test::StoreFixture;
using tessavin::SessionStore;
using tessavin::SessionStoreError;
using namespace record_files;
namespace fs = std::filesystem;

constexpr double anHourAndMore = 2 * 3600.0;

fs::path backupFile(const StoreFixture& fixture, int index)
{
    return fixture.folder / ("session.backup-" + std::to_string(index) + ".json");
}

std::string agedRecord(const StoreFixture& fixture, const std::string& intention, double age)
{
    return recordBytes(document(intention, fixture.clock.addingTimeInterval(-age)));
}

TEST(StoreReadRetry, EveryFileTheStoreReadsIsReadAgainAfterAFailureThatPasses)
{
    struct Case {
        const char* name;
        int error;
        int failures;
        // Writes the folder's files and names the file whose reads fail.
        std::function<fs::path(StoreFixture&)> setUp;
        // Runs the store over the failing disk and checks the outcome.
        std::function<void(StoreFixture&, SessionStore&)> check;
    };
    const Case cases[] = {
        {"backup 2 at a save, read three times in a row", EIO, 3,
         [](StoreFixture& fixture) {
             fixture.store->save(document("first", fixture.clock));
             put(backupFile(fixture, 1), agedRecord(fixture, "backup one", 10));
             put(backupFile(fixture, 2),
                 agedRecord(fixture, "backup two", anHourAndMore)); // due for a refresh
             put(backupFile(fixture, 3), agedRecord(fixture, "backup three", 0));
             return backupFile(fixture, 2);
         },
         [](StoreFixture& fixture, SessionStore& store) {
             EXPECT_NO_THROW(store.save(document("second", fixture.clock)));
             EXPECT_EQ(intentionIn(fixture.folder / "session.json"), "second");
             EXPECT_EQ(intentionIn(backupFile(fixture, 2)), "backup one");
         }},
        {"a backup 2 of a newer format at a save", EINTR, 1,
         [](StoreFixture& fixture) {
             fixture.store->save(document("first", fixture.clock));
             put(backupFile(fixture, 1), agedRecord(fixture, "backup one", 10));
             put(backupFile(fixture, 2),
                 recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 6; }));
             return backupFile(fixture, 2);
         },
         [](StoreFixture& fixture, SessionStore& store) {
             // The guard sees the newer format and refuses; it used to skip the tier unread and rotate
             // it away.
             const SessionStoreError error =
                 storeError([&] { store.save(document("second", fixture.clock)); });
             EXPECT_EQ(error.kind(), SessionStoreError::Kind::unsupportedVersion);
             EXPECT_EQ(kit::parseJson(contents(backupFile(fixture, 2)))["schemaVersion"], 6);
         }},
        {"a past day's file at the load", EIO, 1,
         [](StoreFixture& fixture) {
             fixture.store->save(store_test::documentWithHistory());
             const std::string eighth = kit::parseJson(
                 contents(fixture.folder / "session.json"))["archiveReferences"][0]["fileName"];
             return fixture.history(eighth);
         },
         [](StoreFixture&, SessionStore& store) {
             const auto loaded = store.load();
             ASSERT_TRUE(loaded);
             EXPECT_EQ(loaded->workSessions.size(), 3u);
             EXPECT_TRUE(store.unavailableArchiveDays().empty());
             EXPECT_TRUE(store.recoveryNotices().empty());
         }},
        {"backup 1 while the load recovers a damaged primary", EINTR, 1,
         [](StoreFixture& fixture) {
             put(fixture.folder / "session.json", "{\"schemaVersion\": 3, broken");
             put(backupFile(fixture, 1), recordBytes(document("backup one")));
             put(backupFile(fixture, 2), recordBytes(document("backup two")));
             return backupFile(fixture, 1);
         },
         [](StoreFixture&, SessionStore& store) {
             const auto loaded = store.load();
             ASSERT_TRUE(loaded);
             EXPECT_EQ(loaded->intention, "backup one");
         }},
        {"the daily snapshot a restore takes", EIO, 1,
         [](StoreFixture& fixture) {
             put(fixture.folder / "session.json", recordBytes(document("mine")));
             const fs::path eighth = fixture.folder / "snapshots" / "2024-05-08.json";
             put(eighth, recordBytes(document("eighth")));
             return eighth;
         },
         [](StoreFixture& fixture, SessionStore& store) {
             EXPECT_EQ(store.restore(fixture.folder / "snapshots" / "2024-05-08.json").intention, "eighth");
             EXPECT_EQ(intentionIn(fixture.folder / "session.json"), "eighth");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture fixture;
        const fs::path failing = c.setUp(fixture);
        auto disk = std::make_shared<kit::FaultyFileSystem>();
        SessionStore store(
            fixture.folder / "session.json", [&] { return fixture.clock; }, disk, berlin());
        disk->failAt(Operation::read, failing, c.error, c.failures);
        c.check(fixture, store);
    }
}

// A read that keeps failing is still a failure: the retries end, and the day is unavailable as before.
TEST(StoreReadRetry, AReadThatKeepsFailingStillFails)
{
    StoreFixture fixture;
    fixture.store->save(store_test::documentWithHistory());
    const std::string eighth =
        kit::parseJson(contents(fixture.folder / "session.json"))["archiveReferences"][0]["fileName"];
    auto disk = std::make_shared<kit::FaultyFileSystem>();
    disk->failAt(Operation::read, fixture.history(eighth), EIO, -1);
    SessionStore store(
        fixture.folder / "session.json", [&] { return fixture.clock; }, disk, berlin());
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(store.unavailableArchiveDays(), std::vector<std::string>{"2024-05-08"});
}

} // namespace
