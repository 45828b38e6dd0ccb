#include "support/doubles/FaultyFileSystem.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/store/RecordFileSupport.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <regex>

namespace {

using records_test::local;
using store_test::berlin;
using store_test::StoreFixture;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;
using tessavin::SessionStoreError;
using namespace record_files;
namespace fs = std::filesystem;

constexpr double hour = 3600;
constexpr double day = 86400;

std::vector<std::string> changedNames(const store_test::RecordingFileSystem& fileSystem)
{
    std::vector<std::string> found;
    for (const std::string& change : fileSystem.changes()) {
        if (!change.starts_with("createDirectories")) {
            found.push_back(fs::path(change.substr(change.find(' ') + 1)).filename().string());
        }
    }
    return found;
}

/// A fixture whose store has saved a first record ("first"), so it trusts the primary.
struct SavedFixture : StoreFixture {
    SavedFixture()
    {
        store->save(document("first", clock));
        fileSystem->clearChanges();
    }
    fs::path primary() const { return folder / "session.json"; }
    fs::path backup(int index) const
    {
        return folder / ("session.backup-" + std::to_string(index) + ".json");
    }
    fs::path snapshot(const std::string& key) const { return folder / "snapshots" / (key + ".json"); }
    /// Record bytes with "lastUpdated" a given number of seconds before the clock.
    std::string aged(const std::string& intention, double age) const
    {
        return recordBytes(document(intention, clock.addingTimeInterval(-age)));
    }
};

TEST(StoreSave, TheFirstSaveWritesThePrimaryAndTodaysSnapshotOnly)
{
    StoreFixture fixture;
    fixture.store->save(document("first"));
    EXPECT_EQ(fixture.names(fixture.folder.path()), std::vector<std::string>{"session.json"});
    EXPECT_EQ(fixture.names(fixture.folder / "snapshots"), std::vector<std::string>{"2024-05-10.json"});
    EXPECT_EQ(fixture.store->trustedPrimaryCheckpointBytes(), contents(fixture.folder / "session.json"));
}

TEST(StoreSave, AnUnchangedRecordWritesNothingButANewDaysSnapshot)
{
    SavedFixture fixture;
    fixture.store->save(document("first", fixture.clock));
    EXPECT_TRUE(fixture.fileSystem->changes().empty());

    fixture.clock = fixture.clock.addingTimeInterval(day);
    fixture.store->save(document("first", fixture.clock.addingTimeInterval(-day)));
    EXPECT_EQ(changedNames(*fixture.fileSystem), std::vector<std::string>{"2024-05-11.json"});
}

TEST(StoreSave, ChangingSavesRotateThePreviousBytesThroughTheTiers)
{
    SavedFixture fixture;
    const std::string first = contents(fixture.primary());
    fixture.store->save(document("second", fixture.clock));
    EXPECT_EQ(contents(fixture.backup(1)), first);
    EXPECT_FALSE(fs::exists(fixture.backup(2))); // backup 1 did not exist yet

    const std::string second = contents(fixture.primary());
    fixture.store->save(document("third", fixture.clock));
    EXPECT_EQ(contents(fixture.backup(2)), first); // missing tier 2 is due: backup 1 moved up
    EXPECT_EQ(contents(fixture.backup(1)), second);
    EXPECT_FALSE(fs::exists(fixture.backup(3))); // tier 3 is refreshed before tier 2
    EXPECT_EQ(intentionIn(fixture.primary()), "third");

    fixture.store->save(document("fourth", fixture.clock));
    EXPECT_EQ(contents(fixture.backup(3)), first); // no day-old snapshot: tier 3 takes backup 2
    EXPECT_EQ(contents(fixture.backup(2)), first); // not an hour old yet
}

TEST(StoreSave, BackupTwoIsRefreshedOnlyWhenMissingAnHourOldOrFromTheFuture)
{
    const struct {
        const char* name;
        std::optional<double> age; // of backup 2's "lastUpdated"; none: no backup 2
        bool refreshed;
    } cases[] = {
        {"missing", std::nullopt, true},      {"half an hour old", 0.5 * hour, false},
        {"exactly an hour old", hour, true},  {"two hours old", 2 * hour, true},
        {"dated an hour ahead", -hour, true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        SavedFixture fixture;
        put(fixture.backup(1), fixture.aged("backup one", 10));
        put(fixture.backup(3), fixture.aged("backup three", 0)); // keeps tier 3 out of the way
        if (example.age) {
            put(fixture.backup(2), fixture.aged("backup two", *example.age));
        }
        fixture.store->save(document("second", fixture.clock));
        EXPECT_EQ(intentionIn(fixture.backup(2)), example.refreshed ? "backup one" : "backup two");
        EXPECT_EQ(intentionIn(fixture.backup(1)), "first");
    }
}

// A backup 1 that does not decode is not moved up a tier, and it used to be overwritten unseen. Its bytes
// may be the only copy of something the user had: they are kept beside the primary first.
TEST(StoreSave, ABackupOneThatDoesNotDecodeIsKeptBeforeItIsOverwritten)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not JSON", "{\"schemaVersion\": 3, \"phase\": \"idle\", \"intention\": \"half a rec"},
        {"a required key missing",
         recordBytes(document("no tasks"), [](kit::Json& json) { json.erase("tasks"); })},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        SavedFixture fixture;
        put(fixture.backup(1), example.bytes);
        fixture.store->save(document("second", fixture.clock));
        EXPECT_FALSE(fs::exists(fixture.backup(2)));
        EXPECT_EQ(intentionIn(fixture.backup(1)), "first");
        const std::string kept = preservedName("corrupt-backup-1", example.bytes);
        ASSERT_TRUE(fs::exists(fixture.folder / kept));
        EXPECT_EQ(contents(fixture.folder / kept), example.bytes);
    }
}

TEST(StoreSave, ABackupOfANewerFormatIsNeverRotatedAway)
{
    SavedFixture fixture;
    const std::string future =
        recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 5; });
    put(fixture.backup(2), future);
    const std::string before = contents(fixture.primary());

    EXPECT_EQ(storeError([&] { fixture.store->save(document("second", fixture.clock)); }).logLabel(),
              "unsupportedVersion(5)");
    EXPECT_EQ(storeError([&] { fixture.store->save(document("third", fixture.clock)); }).kind(),
              SessionStoreError::Kind::writesBlocked);
    EXPECT_EQ(contents(fixture.backup(2)), future);
    EXPECT_EQ(contents(fixture.primary()), before);
    EXPECT_TRUE(changedNames(*fixture.fileSystem).empty());
}

TEST(StoreSave, ABackupsUnreadableWorldIsKeptBeforeTheBackupCanBeOverwritten)
{
    SavedFixture fixture;
    const std::string backup = recordBytes(documentWithWorld("old sea"),
                                           [](kit::Json& json) { json["ecosystem"]["ruleVersion"] = 7; });
    put(fixture.backup(1), backup);
    fixture.store->save(document("second", fixture.clock));
    EXPECT_EQ(copies(fixture, ".world-preserved-"),
              std::vector<std::string>{preservedName("world-preserved-2024-05-10", backup)});
}

TEST(StoreSave, APrimaryChangedBySomeoneElseGetsAConflictCopyInstead)
{
    SavedFixture fixture;
    const std::string theirs = recordBytes(document("theirs"));
    put(fixture.primary(), theirs);
    kit::LogCapture log;

    const SessionStoreError first = storeError([&] { fixture.store->save(document("mine", fixture.clock)); });
    EXPECT_EQ(first.kind(), SessionStoreError::Kind::primaryChanged);
    const std::string name = first.conflictCopy().filename().string();
    EXPECT_TRUE(
        std::regex_match(name, std::regex(R"(session\.conflict-2024-05-10T120000-[0-9A-F]{8}\.json)")))
        << name;
    EXPECT_EQ(intentionIn(first.conflictCopy()), "mine");
    EXPECT_EQ(contents(fixture.primary()), theirs);
    EXPECT_FALSE(fixture.store->isWriteBlocked());

    const SessionStoreError second =
        storeError([&] { fixture.store->save(document("mine again", fixture.clock)); });
    EXPECT_EQ(second.conflictCopy(), first.conflictCopy());
    EXPECT_EQ(intentionIn(first.conflictCopy()), "mine again");
    EXPECT_EQ(log.matching("conflict copy written").size(), 1u);
    EXPECT_EQ(contents(fixture.primary()), theirs);
    EXPECT_EQ(copies(fixture, ".conflict-").size(), 1u);
}

TEST(StoreSave, APrimaryThatAppearedAfterAnEmptyLoadIsNotOverwritten)
{
    StoreFixture fixture;
    ASSERT_EQ(fixture.store->load(), std::nullopt);
    put(fixture.folder / "session.json", recordBytes(document("theirs")));
    EXPECT_EQ(storeError([&] { fixture.store->save(document("mine")); }).kind(),
              SessionStoreError::Kind::primaryChanged);
    EXPECT_EQ(intentionIn(fixture.folder / "session.json"), "theirs");
}

TEST(StoreSave, GuardsRefuseBeforeAnythingIsWritten)
{
    {
        SCOPED_TRACE("a document of another version");
        SavedFixture fixture;
        SessionSnapshot old = document("old", fixture.clock);
        old.schemaVersion = 2;
        EXPECT_EQ(storeError([&] { fixture.store->save(old); }).logLabel(), "unsupportedVersion(2)");
        EXPECT_FALSE(fixture.store->isWriteBlocked());
    }
    {
        SCOPED_TRACE("expected bytes not on disk");
        SavedFixture fixture;
        EXPECT_EQ(storeError([&] {
                      fixture.store->save(document("x", fixture.clock), std::string("other"));
                  }).kind(),
                  SessionStoreError::Kind::recoveryFileChanged);
        EXPECT_FALSE(fixture.store->isWriteBlocked());
    }
    {
        SCOPED_TRACE("read-only");
        StoreFixture fixture;
        tessavin::DataDirectoryLock other(fixture.folder.path());
        ASSERT_TRUE(other.acquire());
        ASSERT_FALSE(fixture.store->claimWriterLock());
        EXPECT_EQ(storeError([&] { fixture.store->save(document("x")); }).kind(),
                  SessionStoreError::Kind::readOnly);
    }
    // In every case nothing was written.
}

TEST(StoreSave, AfterARecoveryTheDamagedPrimaryIsReplacedOnlyWhileItIsUnchanged)
{
    const struct {
        const char* name;
        std::function<void(const fs::path&)> meddle;
        std::optional<SessionStoreError::Kind> error;
    } cases[] = {
        {"unchanged", [](const fs::path&) {}, std::nullopt},
        {"rewritten", [](const fs::path& primary) { put(primary, recordBytes(document("someone"))); },
         SessionStoreError::Kind::recoveryFileChanged},
        {"removed", [](const fs::path& primary) { fs::remove(primary); },
         SessionStoreError::Kind::recoveryFileChanged},
        {"rewritten by a newer version",
         [](const fs::path& primary) {
             put(primary,
                 recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 8; }));
         },
         SessionStoreError::Kind::unsupportedVersion},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        StoreFixture fixture;
        const fs::path primary = fixture.folder / "session.json";
        put(primary, "damaged");
        const std::string backup = recordBytes(document("from backup"));
        put(fixture.folder / "session.backup-1.json", backup);
        const auto loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        example.meddle(primary);
        const std::string before = fs::exists(primary) ? contents(primary) : "";

        if (example.error) {
            EXPECT_EQ(storeError([&] { fixture.store->save(*loaded); }).kind(), *example.error);
            EXPECT_TRUE(fixture.store->isWriteBlocked());
            EXPECT_EQ(fs::exists(primary) ? contents(primary) : "", before);
        } else {
            fixture.store->save(*loaded);
            EXPECT_EQ(intentionIn(primary), "from backup");
            EXPECT_EQ(contents(fixture.folder / "session.backup-1.json"),
                      backup); // the damaged bytes are not rotated
            EXPECT_FALSE(fixture.store->recoveredCorruptPrimary());
        }
    }
}

TEST(StoreSave, TheDayTierTakesTheNewestDayOldSnapshotElseAnOldBackupTwo)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::optional<double>>> snapshots; // day key, age of lastUpdated
        double backupThreeAge;
        std::string expected;
    } cases[] = {
        {"two- and three-day-old snapshots",
         {{"2024-05-08", 2 * day}, {"2024-05-07", 3 * day}},
         5 * day,
         "snapshot 2024-05-08"},
        {"no day-old snapshot, backup 3 a day and a half old",
         {{"2024-05-10", 2 * hour}},
         1.5 * day,
         "backup three"},
        {"no day-old snapshot, backup 3 two days old", {{"2024-05-10", 2 * hour}}, 2 * day, "backup two"},
        {"a snapshot without lastUpdated is no candidate",
         {{"2024-05-06", std::nullopt}},
         1.5 * day,
         "backup three"},
        {"backup 3 already a day old and newer than the snapshot",
         {{"2024-05-07", 3 * day}},
         1.2 * day,
         "backup three"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        SavedFixture fixture;
        fs::remove_all(fixture.folder / "snapshots");
        for (const auto& [key, age] : example.snapshots) {
            put(fixture.snapshot(key), age ? fixture.aged("snapshot " + key, *age)
                                           : recordBytes(document("snapshot " + key),
                                                         [](kit::Json& json) { json.erase("lastUpdated"); }));
        }
        put(fixture.backup(2), fixture.aged("backup two", 10 * 60));
        put(fixture.backup(3), fixture.aged("backup three", example.backupThreeAge));
        fixture.store->save(document("second", fixture.clock));
        EXPECT_EQ(intentionIn(fixture.backup(3)), example.expected);
    }
}

TEST(StoreSave, FourteenDailySnapshotsStayAndFutureDatedOnesGoFirst)
{
    SavedFixture fixture;
    fs::remove_all(fixture.folder / "snapshots");
    for (int d = 1; d <= 13; ++d) {
        const std::string key = "2024-04-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
        put(fixture.snapshot(key), fixture.aged(key, 30 * day));
    }
    put(fixture.snapshot("2024-05-12"), fixture.aged("two days ahead", -2 * day));
    put(fixture.folder / "snapshots" / "2024-5-01.json", "ignored");
    put(fixture.folder / "snapshots" / "2024-05-01.txt", "ignored");

    fixture.store->save(document("second", fixture.clock)); // writes 2024-05-10: 15 dated files
    std::vector<std::string> names = fixture.names(fixture.folder / "snapshots");
    EXPECT_EQ(names.size(), 16u); // 14 dated snapshots and the two names that are not snapshots
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-05-12.json"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-04-01.json"), 1);

    // The next day's snapshot removes the oldest.
    fixture.clock = fixture.clock.addingTimeInterval(day);
    fixture.store->save(document("third", fixture.clock));
    names = fixture.names(fixture.folder / "snapshots");
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-04-01.json"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-05-11.json"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024-5-01.json"), 1);
}

TEST(StoreSave, AnInvalidIncomingWorldIsKeptOnceAndSavedAsAFreshSea)
{
    SavedFixture fixture;
    SessionSnapshot mine = documentWithWorld("mine", 77);
    mine.lastUpdated = fixture.clock;
    mine.ecosystem->ruleVersion = 3;
    fixture.store->save(mine);
    const auto saved = kit::fromJson<SessionSnapshot>(kit::parseJson(contents(fixture.primary())));
    EXPECT_EQ(saved.ecosystem, SessionStore::freshWorld(77));
    EXPECT_TRUE(fixture.store->worldWasReset());
    const auto kept = copies(fixture, ".world-preserved-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(
        kit::fromJson<tessavin::WorldEcosystemState>(kit::parseJson(contents(fixture.folder / kept[0]))),
        *mine.ecosystem);

    mine.ecosystem->ruleVersion = 4;
    mine.intention = "later";
    fixture.store->save(mine);
    EXPECT_EQ(copies(fixture, ".world-preserved-").size(), 1u);
}

// The rejected sea used to be replaced even when its copy failed, so the only bytes of it were gone
// with the next save. It is now replaced only once its bytes are kept.
TEST(StoreSave, ARejectedWorldIsNotReplacedUntilItsBytesAreKept)
{
    StoreFixture fixture;
    auto faulty = std::make_shared<kit::FaultyFileSystem>();
    SessionStore store(
        fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
    store.save(document("first", fixture.clock));
    const std::string before = contents(fixture.folder / "session.json");

    SessionSnapshot mine = documentWithWorld("mine", 5);
    mine.ecosystem->ruleVersion = 2;
    faulty->fail(kit::FaultyFileSystem::Operation::list, EIO, 1);
    EXPECT_THROW(store.save(mine), kit::FileError);
    EXPECT_EQ(contents(fixture.folder / "session.json"), before);
    EXPECT_TRUE(copies(fixture, ".world-preserved-").empty());

    store.save(mine);
    EXPECT_EQ(copies(fixture, ".world-preserved-").size(), 1u);
    EXPECT_EQ(intentionIn(fixture.folder / "session.json"), "mine");
}

// A write whose rename had landed but whose folder fsync then failed (EIO, or EMFILE opening the
// folder) used to leave the store trusting the older bytes: every later save took its own record for a
// stranger's and went into one conflict copy. What landed is read back and trusted.
TEST(StoreSave, AWriteThatLandsButReportsFailureCountsAsDone)
{
    using Operation = kit::FaultyFileSystem::Operation;
    struct Case {
        const char* target;
        int error;
    };
    for (const Case& c : {Case{"session.json", EIO}, Case{"session.backup-1.json", EMFILE}}) {
        SCOPED_TRACE(c.target);
        StoreFixture fixture;
        auto faulty = std::make_shared<kit::FaultyFileSystem>();
        SessionStore store(
            fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
        const fs::path primary = fixture.folder / "session.json";
        kit::LogCapture log;
        store.save(document("v1", fixture.clock));

        faulty->failAt(Operation::syncFolder, fixture.folder / c.target, c.error);
        EXPECT_NO_THROW(store.save(document("v2", fixture.clock)));
        EXPECT_EQ(intentionIn(primary), "v2");
        EXPECT_EQ(store.trustedPrimaryCheckpointBytes(), contents(primary));
        EXPECT_EQ(log.matching("write landed but reported failure").size(), 1u);

        store.save(document("v3", fixture.clock));
        EXPECT_EQ(intentionIn(primary), "v3");
        EXPECT_EQ(intentionIn(fixture.folder / "session.backup-1.json"), "v2");
        EXPECT_FALSE(store.conflictCopyURL());

        // A write that did not land is still a failure, and the bytes trusted before it stay trusted.
        faulty->failAt(Operation::publish, fixture.folder / c.target, c.error);
        EXPECT_THROW(store.save(document("v4", fixture.clock)), kit::FileError);
        EXPECT_EQ(intentionIn(primary), "v3");
        store.save(document("v5", fixture.clock));
        EXPECT_EQ(intentionIn(primary), "v5");
        EXPECT_FALSE(store.conflictCopyURL());
        EXPECT_TRUE(copies(fixture, ".conflict-").empty());
    }
}

// A primary write that landed and reported EIO, and whose read-back then failed as well (EIO, or EMFILE
// with the process out of descriptors), used to leave the store trusting the older bytes: the next save
// took its own record for another writer's, wrote a conflict copy and left the window on "Load the
// Record on Disk". Such an outcome is unknown, not failed: the next save reads the file first and takes
// the bytes it last wrote for its own; only other bytes mean another writer.
TEST(StoreSave, AWriteWhoseOutcomeCannotBeReadBackIsSettledByTheNextSave)
{
    using Operation = kit::FaultyFileSystem::Operation;
    struct Case {
        int readError;
        int failedReads; // enough to outlast the store's own retries of a read that may pass
    };
    for (const Case& c : {Case{EIO, 4}, Case{EMFILE, 1}}) {
        SCOPED_TRACE(c.readError);
        StoreFixture fixture;
        auto faulty = std::make_shared<kit::FaultyFileSystem>();
        SessionStore store(
            fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
        const fs::path primary = fixture.folder / "session.json";
        const auto landThenLoseSight = [&](Operation step) {
            faulty->failAt(step, primary, EIO);
            faulty->failAfter(step, Operation::read, c.readError, c.failedReads);
        };
        store.save(document("v1", fixture.clock));

        // The rename landed; neither the fsync nor the read-back could say so.
        kit::LogCapture log;
        landThenLoseSight(Operation::syncFolder);
        EXPECT_THROW(store.save(document("v2", fixture.clock)), kit::FileError);
        EXPECT_EQ(intentionIn(primary), "v2");
        EXPECT_EQ(log.matching("write outcome unknown").size(), 1u);
        store.save(document("v3", fixture.clock));
        EXPECT_EQ(intentionIn(primary), "v3");
        EXPECT_EQ(intentionIn(fixture.folder / "session.backup-1.json"), "v2");

        // The rename did not land: the old bytes are still this store's.
        landThenLoseSight(Operation::publish);
        EXPECT_THROW(store.save(document("v4", fixture.clock)), kit::FileError);
        EXPECT_EQ(intentionIn(primary), "v3");
        store.save(document("v5", fixture.clock));
        EXPECT_EQ(intentionIn(primary), "v5");
        EXPECT_FALSE(store.conflictCopyURL());
        EXPECT_TRUE(copies(fixture, ".conflict-").empty());

        // Bytes of another writer after an unknown outcome are still another writer's.
        landThenLoseSight(Operation::syncFolder);
        EXPECT_THROW(store.save(document("v6", fixture.clock)), kit::FileError);
        put(primary, recordBytes(document("theirs", fixture.clock)));
        EXPECT_EQ(storeError([&] { store.save(document("v7", fixture.clock)); }).kind(),
                  SessionStoreError::Kind::primaryChanged);
        EXPECT_EQ(intentionIn(primary), "theirs");
        EXPECT_EQ(copies(fixture, ".conflict-").size(), 1u);
    }
}

// The same, the first write after a load that recovered from a backup: the damaged primary it replaced
// is gone, and the store must not take its own bytes for a changed recovery file.
TEST(StoreSave, AnUnknownOutcomeAfterARecoveryIsSettledTheSameWay)
{
    using Operation = kit::FaultyFileSystem::Operation;
    StoreFixture fixture;
    const fs::path primary = fixture.folder / "session.json";
    put(primary, "damaged");
    put(fixture.folder / "session.backup-1.json", recordBytes(document("backup")));
    auto faulty = std::make_shared<kit::FaultyFileSystem>();
    SessionStore store(
        fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
    ASSERT_TRUE(store.load());
    ASSERT_TRUE(store.recoveredCorruptPrimary());

    faulty->failAt(Operation::syncFolder, primary, EIO);
    faulty->failAfter(Operation::syncFolder, Operation::read, EIO, 4);
    EXPECT_THROW(store.save(document("recovered", fixture.clock)), kit::FileError);
    store.save(document("next", fixture.clock));
    EXPECT_EQ(intentionIn(primary), "next");
    EXPECT_FALSE(store.isWriteBlocked());
    EXPECT_TRUE(copies(fixture, ".conflict-").empty());
}

TEST(StoreSave, AHistoryFileThatDoesNotReadBackStopsTheSaveBeforeThePrimary)
{
    // A disk that garbles what it is given for history files.
    struct GarblingFileSystem : store_test::RecordingFileSystem {
        void writeAtomically(const fs::path& path, std::string_view bytes) override
        {
            if (path.parent_path().filename() == "life-history") {
                RecordingFileSystem::writeAtomically(path, std::string(bytes) + " ");
                return;
            }
            RecordingFileSystem::writeAtomically(path, bytes);
        }
    };
    StoreFixture fixture;
    auto garbling = std::make_shared<GarblingFileSystem>();
    SessionStore store(
        fixture.folder / "session.json", [&] { return fixture.clock; }, garbling, berlin());
    store.save(document("first", fixture.clock));
    const std::string before = contents(fixture.folder / "session.json");

    const SessionStoreError error = storeError([&] { store.save(store_test::documentWithHistory()); });
    EXPECT_EQ(error.reason(), "日归档写入后无法校验");
    EXPECT_EQ(error.url().parent_path(), fixture.history());
    EXPECT_EQ(contents(fixture.folder / "session.json"), before);
    EXPECT_FALSE(fs::exists(fixture.folder / "session.backup-1.json"));
}

TEST(StoreRestore, ReplacesThePrimaryKeepsItsBytesAndClearsABlock)
{
    StoreFixture fixture;
    const fs::path primary = fixture.folder / "session.json";
    const fs::path eighth = fixture.folder / "snapshots" / "2024-05-08.json";
    put(eighth, recordBytes(document("eighth")));
    const std::string future =
        recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 6; });
    put(primary, future);
    EXPECT_THROW(fixture.store->load(), SessionStoreError);
    ASSERT_TRUE(fixture.store->isWriteBlocked());

    const SessionSnapshot restored = fixture.store->restore(eighth);
    EXPECT_EQ(restored.intention, "eighth");
    EXPECT_EQ(contents(primary), contents(eighth));
    EXPECT_EQ(copies(fixture, ".before-restore-"),
              std::vector<std::string>{preservedName("before-restore", future)});
    EXPECT_EQ(fixture.store->recoveryNotices().back(),
              "已从 2024-05-08 的每日备份恢复；恢复前的记录已另存。");
    EXPECT_FALSE(fixture.store->isWriteBlocked());
    SessionSnapshot next = restored;
    next.intention = "after";
    fixture.store->save(next);
    EXPECT_EQ(intentionIn(primary), "after");

    // The same primary content restored twice is kept once; a missing primary is not kept at all.
    put(primary, future);
    auto again = fixture.makeStore();
    again->restore(eighth);
    put(primary, future);
    again->restore(eighth);
    EXPECT_EQ(copies(fixture, ".before-restore-").size(), 1u);
    fs::remove(primary);
    fixture.makeStore()->restore(eighth);
    EXPECT_EQ(copies(fixture, ".before-restore-").size(), 1u);
}

// A restore whose rename landed and then reported EIO used to say "恢复未完成" and leave the store
// trusting the record from before: the next save went to a conflict copy. It gets the save's landing
// check: what landed is done, and an outcome that cannot be read back is settled by the next save.
TEST(StoreRestore, ARestoreThatLandsButReportsFailureIsDone)
{
    using Operation = kit::FaultyFileSystem::Operation;
    StoreFixture fixture;
    const fs::path primary = fixture.folder / "session.json";
    const fs::path eighth = fixture.folder / "snapshots" / "2024-05-08.json";
    put(eighth, recordBytes(document("eighth")));
    auto faulty = std::make_shared<kit::FaultyFileSystem>();
    const auto makeStore = [&] {
        return std::make_unique<SessionStore>(
            primary, [&] { return fixture.clock; }, faulty, berlin());
    };
    auto store = makeStore();
    store->save(document("mine", fixture.clock));

    faulty->failAt(Operation::syncFolder, primary, EIO);
    SessionSnapshot restored = store->restore(eighth);
    EXPECT_EQ(restored.intention, "eighth");
    EXPECT_EQ(contents(primary), contents(eighth));
    restored.intention = "after";
    store->save(restored);
    EXPECT_EQ(intentionIn(primary), "after");

    // Landed, but not even the read-back could tell: the restore is reported as not done, and the next
    // save finds the snapshot's bytes and takes them for the store's own.
    auto other = makeStore();
    other->load();
    faulty->failAt(Operation::syncFolder, primary, EIO);
    faulty->failAfter(Operation::syncFolder, Operation::read, EIO, 4);
    EXPECT_THROW(other->restore(eighth), kit::FileError);
    EXPECT_EQ(contents(primary), contents(eighth));
    other->save(document("later", fixture.clock));
    EXPECT_EQ(intentionIn(primary), "later");
    EXPECT_TRUE(copies(fixture, ".conflict-").empty());
}

TEST(StoreRestore, AnUnusableSnapshotChangesNothing)
{
    StoreFixture fixture;
    const fs::path primary = fixture.folder / "session.json";
    put(primary, recordBytes(document("mine")));
    const fs::path bad = fixture.folder / "snapshots" / "2024-05-08.json";
    put(bad, "not a record");
    EXPECT_ANY_THROW(fixture.store->restore(bad));
    EXPECT_EQ(intentionIn(primary), "mine");
    EXPECT_TRUE(copies(fixture, ".before-restore-").empty());
}

} // namespace
