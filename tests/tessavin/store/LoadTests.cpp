/*
 * Checks what loading a session record does with each state its folder can be in: empty, current,
 * older, newer, damaged, or briefly unreadable. A test lays out files with put, loads through a
 * SessionStore, then compares the snapshot, the notices, the log and the files left behind. Fault
 * cases build their own store on a FaultyFileSystem, while the fixture still supplies the folder
 * and the clock. The rule running through them is that the bytes of a record are preserved before
 * anything may replace them, and that writes are blocked when they cannot be. State such as the
 * write block belongs to a store object, so several tests open a second store on the same folder
 * to see what the disk alone tells it.
 */
#include "support/doubles/FaultyFileSystem.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/store/DataDirectoryLock.hpp"
#include "tessavin/store/RecordFileSupport.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using records_test::local;
using store_test::berlin;
using store_test::StoreFixture;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;
using tessavin::SessionStoreError;
namespace fs = std::filesystem;
using namespace record_files;

// Shared tail of every world-reset notice; the test puts the specific problem in front and
// compares the whole string, so a change of wording or punctuation in the store must be made here
// too.
const char* const worldSuffix = "。原文件已保留，世界换成一片新的海；任务、轮次和回顾不受影响。";

// A missing record is a normal first start, not an error: load returns nullopt, yet the store
// still counts the file as checked. The empty change list shows that merely looking creates
// nothing.
TEST(StoreLoad, AnEmptyFolderHasNoRecordAndWritesNothing)
{
    StoreFixture fixture;
    EXPECT_EQ(fixture.store->load(), std::nullopt);
    EXPECT_TRUE(fixture.store->hasCheckedExistingFile());
    EXPECT_EQ(fixture.store->recoveryNotice(), std::nullopt);
    EXPECT_TRUE(fixture.fileSystem->changes().empty());
}

// Being outside the range is not treated as damage. Damage would make the load fall back to a
// backup, whereas here it throws and the store refuses writes from then on.
TEST(StoreLoad, VersionsOutsideOneToFourBlockEveryWriteAndConsultNoBackup)
{
    // 5 is the first value above the accepted range and 0 the first below it; -1 adds a negative.
    // All get the same error kind, and the error carries the number as it was read.
    for (const std::int64_t version : {5, 0, -1}) {
        SCOPED_TRACE(version);
        StoreFixture fixture;
        put(fixture.folder / "session.json",
            recordBytes(document("future"), [&](kit::Json& json) { json["schemaVersion"] = version; }));
        // This backup would decode, so a load that fell back would return "older" instead of
        // throwing.
        put(fixture.folder / "session.backup-1.json", recordBytes(document("older")));
        kit::LogCapture log;

        const SessionStoreError error = storeError([&] { fixture.store->load(); });
        EXPECT_EQ(error.kind(), SessionStoreError::Kind::unsupportedVersion);
        EXPECT_EQ(error.version(), version);
        EXPECT_TRUE(fixture.store->isWriteBlocked());
        // 9.9 and 77 are the version and build that recordBytes stamps into writtenBy, so the
        // message names the build that wrote the file, not the one reading it.
        EXPECT_EQ(log.matching("primary is a future format written by 9.9 (77); writes blocked").size(), 1u);
        EXPECT_TRUE(copies(fixture, "corrupt").empty());
        EXPECT_EQ(storeError([&] { fixture.store->save(document("mine")); }).kind(),
                  SessionStoreError::Kind::writesBlocked);
        // A second load reports the block rather than the version again: once blocked, the store
        // does not start over on the same file.
        EXPECT_EQ(storeError([&] { fixture.store->load(); }).kind(), SessionStoreError::Kind::writesBlocked);
        // The list covers the load, the refused save and the second load together. Files placed
        // with put do not appear in it, so anything listed would come from the store.
        EXPECT_TRUE(fixture.fileSystem->changes().empty());
    }
}

// Damage leads to two results that must hold together: the primary's bytes survive in a copy, and
// the content comes from a backup. Each case breaks the primary in a different way, and all must
// end identically.
TEST(StoreLoad, AnUnusablePrimaryIsKeptAndTheFirstBackupThatDecodesIsTaken)
{
    // The digest has the right length and the file name agrees with it, so the letter case is the
    // only thing wrong with this reference.
    const auto upperCaseReference = [](kit::Json& json) {
        json["archiveReferences"] =
            kit::Json::array({{{"dayKey", "2024-05-01"},
                               {"sha256", std::string(64, 'A')},
                               {"fileName", "2024-05-01-" + std::string(64, 'A') + ".json"}}});
    };
    // Here the digest is lower case and the same in both places; only the day differs, 2024-05-01
    // in dayKey against 2024-05-02 in the file name.
    const auto mismatchedName = [](kit::Json& json) {
        json["archiveReferences"] =
            kit::Json::array({{{"dayKey", "2024-05-01"},
                               {"sha256", std::string(64, 'a')},
                               {"fileName", "2024-05-02-" + std::string(64, 'a') + ".json"}}});
    };
    // The cases run from text that does not parse to well-formed JSON that breaks a single rule,
    // so parsing alone is not enough to accept a primary.
    const struct {
        const char* name;
        std::string primary;
    } cases[] = {
        {"no version", recordBytes(document("mine"), [](kit::Json& json) { json.erase("schemaVersion"); })},
        {"version as text",
         recordBytes(document("mine"), [](kit::Json& json) { json["schemaVersion"] = "3"; })},
        {"not JSON", "{\"schemaVersion\": 3, \"phase\": "},
        {"a required key missing",
         recordBytes(document("mine"), [](kit::Json& json) { json.erase("tasks"); })},
        {"upper-case archive digest", recordBytes(document("mine"), upperCaseReference)},
        {"file name of another day", recordBytes(document("mine"), mismatchedName)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        StoreFixture fixture;
        put(fixture.folder / "session.json", example.primary);
        // Only the second backup exists. The search has to pass over the absent first one, and the
        // notice must name the backup by its number, 2, not by its place among the files found.
        put(fixture.folder / "session.backup-2.json", recordBytes(document("from backup two")));

        const std::optional<SessionSnapshot> loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "from backup two");
        EXPECT_EQ(fixture.store->recoveryNotice(),
                  "主记录损坏或缺失，已从第 2 份经过校验的备份恢复；原始文件已保留。");
        // preservedName builds the expected name from the suffix and the bytes, and the comparison
        // with a one-element list also rules out a second copy.
        EXPECT_EQ(copies(fixture, ".corrupt-"),
                  std::vector<std::string>{preservedName("corrupt", example.primary)});
        EXPECT_EQ(contents(fixture.folder / preservedName("corrupt", example.primary)), example.primary);
        EXPECT_TRUE(fixture.store->recoveredCorruptPrimary());
        // The damaged bytes stay available in memory as well as in the copy, while no checkpoint
        // is trusted, because the primary on disk was not the source of the loaded state.
        EXPECT_EQ(fixture.store->recoveredOriginalBytes(), example.primary);
        EXPECT_EQ(fixture.store->trustedPrimaryCheckpointBytes(), std::nullopt);
        EXPECT_EQ(contents(fixture.folder / "session.json"), example.primary); // the next save writes it
    }
}

// "3.0", "4.0" or "3e0" where an integer belongs used to make the whole primary unreadable, and the
// load fell back to an older backup. Any JSON spelling of a whole number within the field's range reads;
// a number that is not whole, or too large for the field, is refused as before.
TEST(StoreLoad, WholeNumbersReadInAnySpellingAndOthersAreRefused)
{
    // 30e-1 is 3 and 0.4e1 is 4, so both read although they contain a point or an exponent. 9.3e18
    // and -9.3e18 are whole but lie just outside a signed 64-bit integer, whose limits are near
    // 9.22e18 either way.
    const struct {
        const char* version;
        const char* hour;
        bool primaryReads;
    } cases[] = {
        {"3", "4", true},         {"3.0", "4.0", true},   {"3e0", "4E0", true},
        {"30e-1", "0.4e1", true}, {"3.5", "4", false},    {"3", "4.5", false},
        {"3", "4.000001", false}, {"3", "9.3e18", false}, {"3", "-9.3e18", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::string(example.version) + " " + example.hour);
        StoreFixture fixture;
        // A number set through kit::Json would lose its spelling when encoded. Text placeholders
        // go in first and are then replaced, quotes included, in the encoded bytes, which leaves
        // 3e0 in the file exactly as written.
        std::string primary = recordBytes(document("mine"), [](kit::Json& json) {
            json["schemaVersion"] = "@version";
            json["settings"]["dayStartHour"] = "@hour";
        });
        // The lengths count the quotes: "@version" is 8 characters plus 2, "@hour" is 5 plus 2. If
        // a placeholder were missing, find would give npos and replace would throw, so a case
        // cannot pass unedited.
        primary.replace(primary.find("\"@version\""), 10, example.version);
        primary.replace(primary.find("\"@hour\""), 7, example.hour);
        put(fixture.folder / "session.json", primary);
        put(fixture.folder / "session.backup-1.json", recordBytes(document("from backup one")));

        const std::optional<SessionSnapshot> loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, example.primaryReads ? "mine" : "from backup one");
        // A refused number counts as damage to the whole primary, even when only the hour is
        // wrong: the settings are not patched with a default, the backup is taken instead.
        EXPECT_EQ(fixture.store->recoveredCorruptPrimary(), !example.primaryReads);
        if (example.primaryReads) {
            EXPECT_EQ(loaded->settings.dayStartHour(), 4);
            EXPECT_EQ(loaded->schemaVersion, 3);
        }
    }
}

// Versions 1, 2 and 4 all come out as 3, so migration runs downwards as well as upwards. In each
// case the original bytes are copied aside during the load, before any save could replace them.
TEST(StoreLoad, OlderVersionsAreMigratedAfterOneCopy)
{
    // Version 4 has its own notice because it is newer than the version written: its extra fields
    // are dropped, not converted.
    const struct {
        std::int64_t version;
        const char* notice;
    } cases[] = {
        {1, "已读取旧版记录并保留迁移前备份；后续保存使用版本 3。"},
        {2, "已读取旧版记录并保留迁移前备份；后续保存使用版本 3。"},
        {4, "已移除旧版星球联动字段并保留原文件副本；生活记录不变。"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.version);
        StoreFixture fixture;
        const std::string bytes =
            recordBytes(document("old"), [&](kit::Json& json) { json["schemaVersion"] = example.version; });
        put(fixture.folder / "session.json", bytes);
        kit::LogCapture log;

        const auto loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->schemaVersion, 3);
        EXPECT_EQ(loaded->intention, "old");
        EXPECT_EQ(fixture.store->recoveryNotice(), example.notice);
        // The copy is named after the version found in the file, so version 4 gives migration-v4,
        // not the version migrated to.
        const std::string suffix = "migration-v" + std::to_string(example.version);
        EXPECT_EQ(copies(fixture, ".migration-"), std::vector<std::string>{preservedName(suffix, bytes)});
        EXPECT_EQ(
            log.matching("loaded primary schema " + std::to_string(example.version) + " worldReset false")
                .size(),
            1u);

        // The same bytes loaded again are not copied a second time.
        fixture.fileSystem->clearChanges();
        // A new store remembers nothing of the first load, so it can only know of the copy by
        // finding it in the folder. The primary is still in its old version at this point, since a
        // load does not rewrite it.
        ASSERT_TRUE(fixture.makeStore()->load());
        EXPECT_TRUE(fixture.fileSystem->changes().empty());
    }
}

// The store remembers which build wrote the primary it took, whatever build it writes as itself; a
// header that is missing or does not read is none, and a load that recovers from a backup leaves the
// value the last primary gave.
TEST(StoreLoad, ThePrimarysProvenanceIsRememberedAndARecoveryLeavesItAlone)
{
    // These are the values recordBytes writes by default, which is why the unedited "stamped" case
    // must yield them.
    const tessavin::WrittenBy stamp{"9.9", "77", "head", "inputs", false};
    const struct {
        const char* name;
        std::function<void(kit::Json&)> edit;
        std::optional<tessavin::WrittenBy> expected;
    } cases[] = {
        {"stamped", {}, stamp},
        {"no header", [](kit::Json& json) { json.erase("writtenBy"); }, std::nullopt},
        {"a header that does not read", [](kit::Json& json) { json["writtenBy"] = "9.9"; }, std::nullopt},
        {"a header missing its build", [](kit::Json& json) { json["writtenBy"].erase("build"); },
         std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        StoreFixture fixture;
        // The store's own provenance differs from the stamp in the file in every text field, so
        // returning the wrong one of the two would fail the comparison.
        fixture.store->setProvenance(tessavin::WrittenBy{"1.0.0", "7", "abc", "def", false});
        put(fixture.folder / "session.json", recordBytes(document("mine"), example.edit));
        // Before the first load there is no remembered writer, even though the file is already in
        // place and the store's own provenance is set.
        EXPECT_EQ(fixture.store->loadedWrittenBy(), std::nullopt);
        const auto loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "mine");
        EXPECT_EQ(fixture.store->loadedWrittenBy(), example.expected);
    }

    // The second half needs one store for both loads: the first remembers the stamp of a good
    // primary, and the second finds that primary cut off and has to recover.
    StoreFixture fixture;
    put(fixture.folder / "session.json", recordBytes(document("mine")));
    ASSERT_TRUE(fixture.store->load());
    put(fixture.folder / "session.json", "{\"schemaVersion\": 3, \"phase\": ");
    // The backup carries 8.0 instead of 9.9, so the final check can tell a value kept from the
    // first load from one taken out of the backup.
    put(fixture.folder / "session.backup-1.json", recordBytes(document("from backup"), [](kit::Json& json) {
            json["writtenBy"]["appVersion"] = "8.0";
        }));
    const auto recovered = fixture.store->load();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->intention, "from backup");
    EXPECT_TRUE(fixture.store->recoveredCorruptPrimary());
    EXPECT_EQ(fixture.store->loadedWrittenBy(), stamp);
}

TEST(StoreLoad, AReadOnlyStoreWritesNoCopyButStillTellsOfTheMigration)
{
    StoreFixture fixture;
    put(fixture.folder / "session.json",
        recordBytes(document("old"), [](kit::Json& json) { json["schemaVersion"] = 2; }));
    // A separate lock object takes the folder first, so the store's own claim fails and it becomes
    // read-only. The claim must come after the acquire, or the store would be the writer.
    tessavin::DataDirectoryLock other(fixture.folder.path());
    ASSERT_TRUE(other.acquire());
    ASSERT_FALSE(fixture.store->claimWriterLock());

    ASSERT_TRUE(fixture.store->load());
    EXPECT_EQ(fixture.store->recoveryNotice(), "已读取旧版记录并保留迁移前备份；后续保存使用版本 3。");
    // The old version is still readable and is migrated in memory; only the copy is left out, as a
    // store without the writer lock may not touch the folder.
    EXPECT_TRUE(copies(fixture, ".migration-").empty());
}

// Two originals are at stake in one load: the damaged primary and the old backup that stands in
// for it. Both must be preserved under their own suffixes, as migration changes what the backup
// said.
TEST(StoreLoad, AnOlderBackupTakenAfterACorruptPrimaryIsCopiedBeforeItsMigration)
{
    StoreFixture fixture;
    const std::string primary = "not a record";
    const std::string backup =
        recordBytes(document("version one"), [](kit::Json& json) { json["schemaVersion"] = 1; });
    put(fixture.folder / "session.json", primary);
    put(fixture.folder / "session.backup-1.json", backup);

    const auto loaded = fixture.store->load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->schemaVersion, 3);
    EXPECT_EQ(copies(fixture, ".corrupt-"), std::vector<std::string>{preservedName("corrupt", primary)});
    EXPECT_EQ(copies(fixture, ".migration-"),
              std::vector<std::string>{preservedName("migration-v1", backup)});
    // The full list is compared, not just one notice: the recovery is reported and the migration
    // of the backup adds no second message.
    EXPECT_EQ(fixture.store->recoveryNotices(),
              std::vector<std::string>{"主记录损坏或缺失，已从第 1 份经过校验的备份恢复；原始文件已保留。"});
}

// Walks the end of the search order: daily snapshots come into play when there is neither a
// primary nor a numbered backup, a newer format ends the search at once, and running out of
// candidates is an error.
TEST(StoreLoad, FallbackOrderEndsWithTheDailySnapshotsAndStopsAtAFutureVersion)
{
    {
        SCOPED_TRACE("only daily snapshots");
        StoreFixture fixture;
        put(fixture.folder / "snapshots" / "2024-05-08.json", recordBytes(document("eighth")));
        // The later day is damaged, so the load has to go on to the eighth, and the notice names
        // the day really used.
        put(fixture.folder / "snapshots" / "2024-05-09.json", "damaged");
        const auto loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "eighth");
        EXPECT_EQ(fixture.store->recoveryNotice(),
                  "主记录损坏或缺失，已从 2024-05-08 的每日备份恢复；原始文件已保留。");
        // There was no primary, so there is nothing to quarantine and no original bytes to hand
        // back, although the notice has the same opening as for a damaged one.
        EXPECT_TRUE(copies(fixture, ".corrupt-").empty());
        EXPECT_EQ(fixture.store->recoveredOriginalBytes(), std::nullopt);
    }
    {
        SCOPED_TRACE("a backup of a newer format");
        StoreFixture fixture;
        put(fixture.folder / "session.json", "damaged");
        put(fixture.folder / "session.backup-1.json",
            recordBytes(document("future"), [](kit::Json& json) { json["schemaVersion"] = 5; }));
        // This usable backup must not be reached. Passing over version 5 to take it would let an
        // older state replace work saved by a newer build.
        put(fixture.folder / "session.backup-2.json", recordBytes(document("usable")));
        const SessionStoreError error = storeError([&] { fixture.store->load(); });
        EXPECT_EQ(error.logLabel(), "unsupportedVersion(5)");
        EXPECT_TRUE(fixture.store->isWriteBlocked());
        // The damaged primary is not copied either: the load gives up before it changes anything
        // in the folder.
        EXPECT_TRUE(copies(fixture, ".corrupt-").empty());
    }
    {
        SCOPED_TRACE("nothing decodes");
        StoreFixture fixture;
        put(fixture.folder / "session.json", "damaged");
        put(fixture.folder / "session.backup-3.json", "damaged too");
        kit::LogCapture log;
        const SessionStoreError error = storeError([&] { fixture.store->load(); });
        EXPECT_EQ(error.kind(), SessionStoreError::Kind::unreadableFile);
        // The error names the primary, although the last file tried was a backup, because that is
        // the record the user has to look after.
        EXPECT_EQ(error.url(), fixture.folder / "session.json");
        EXPECT_TRUE(fixture.store->isWriteBlocked());
        EXPECT_EQ(log.matching("primary and backups unreadable; writes blocked").size(), 1u);
    }
}

// A broken world must not cost the user the rest of the record. The days load as they were, the
// world alone is replaced, and the complete original file is kept once.
TEST(StoreLoad, AnUnusableWorldIsKeptOnceAndReplacedByAFreshSea)
{
    const std::string today = "2024-05-10";
    const struct {
        const char* name;
        std::function<void(kit::Json&)> edit;
        std::string problem;
        // Tells where the fresh world's seed comes from: the old world's seed, 4242, when it can
        // still be read, otherwise a number taken from the file's hash. Only the case whose world
        // is not an object has no seed to read.
        bool keepsSeed;
    } cases[] = {
        {"rule version 2", [](kit::Json& json) { json["ecosystem"]["ruleVersion"] = 2; },
         "海洋世界的规则版本 2 暂不支持", true},
        {"schema version 3", [](kit::Json& json) { json["ecosystem"]["schemaVersion"] = 3; },
         "海洋世界的记录格式版本 3 暂不支持", true},
        {"limits the director refuses",
         [](kit::Json& json) { json["ecosystem"]["limits"]["maximumInstances"] = 100000; },
         "海洋世界的记录没有通过校验", true},
        {"not an object", [](kit::Json& json) { json["ecosystem"] = 17; }, "海洋世界的记录无法读取", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        StoreFixture fixture;
        const std::string bytes = recordBytes(documentWithWorld("days stay"), example.edit);
        put(fixture.folder / "session.json", bytes);

        const auto loaded = fixture.store->load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "days stay");
        EXPECT_TRUE(fixture.store->worldWasReset());
        EXPECT_EQ(fixture.store->recoveryNotice(), example.problem + worldSuffix);
        const auto digest = kit::Sha256::hash(bytes);
        // Reads the first eight digest bytes as a little-endian number, going from byte 7 down so
        // that byte 0 ends up lowest. Bytes 01 02 followed by six zeros would give 0x0201, which
        // is 513. Deriving the seed from the bytes gives the same sea each time the same file is
        // loaded.
        std::uint64_t fromHash = 0;
        for (int i = 7; i >= 0; --i) {
            fromHash = (fromHash << 8) | digest[static_cast<std::size_t>(i)];
        }
        ASSERT_TRUE(loaded->ecosystem);
        EXPECT_EQ(*loaded->ecosystem, SessionStore::freshWorld(example.keepsSeed ? 4242 : fromHash));
        EXPECT_EQ(copies(fixture, ".world-preserved-"),
                  std::vector<std::string>{preservedName("world-preserved-" + today, bytes)});

        // A later day: the same world is recognised by its hash and not kept again.
        fixture.clock = fixture.clock.addingTimeInterval(3 * 86400);
        ASSERT_TRUE(fixture.makeStore()->load());
        EXPECT_EQ(copies(fixture, ".world-preserved-").size(), 1u);
    }
}

// When the world does not decode, the load tries again without it; if that fails too, the document
// is unreadable and the first failure is the one reported.
TEST(StoreLoad, ADocumentUnreadableOutsideItsWorldReportsTheFirstError)
{
    StoreFixture fixture;
    // The sea is not an object (the first error) and "lastUpdated" is missing (the retry's error).
    put(fixture.folder / "session.json", recordBytes(documentWithWorld("x"), [](kit::Json& json) {
            json["ecosystem"] = "sea";
            json.erase("lastUpdated");
        }));
    const SessionStoreError error = storeError([&] { fixture.store->load(); });
    EXPECT_EQ(error.kind(), SessionStoreError::Kind::unreadableFile);
    // Both halves are needed: the reason must mention the first fault and must not mention the one
    // met on the retry.
    EXPECT_NE(error.reason().find("ecosystem"), std::string::npos) << error.reason();
    EXPECT_EQ(error.reason().find("lastUpdated"), std::string::npos) << error.reason();
}

// Past days live in files of their own, which the primary refers to. The load joins them back into
// the snapshot, and losing one of them costs that day only.
TEST(StoreLoad, HistoryIsReadBackAndAMissingDayOnlyBecomesUnavailable)
{
    StoreFixture fixture;
    // Saving this document through the store writes real history files with matching references,
    // which the later steps then read and damage.
    const SessionSnapshot original = store_test::documentWithHistory();
    fixture.store->save(original);
    const fs::path primary = fixture.folder / "session.json";
    ASSERT_EQ(kit::parseJson(contents(primary))["archiveReferences"].size(), 2u);

    auto reader = fixture.makeStore();
    const auto loaded = reader->load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->workSessions, original.workSessions);
    // After the load the days are part of workSessions again, so the snapshot holds no references;
    // they exist only in the file form.
    EXPECT_TRUE(loaded->archiveReferences.empty());
    EXPECT_EQ(reader->archiveWriteCache().size(), 2u);

    // The first save after the load writes no history file: the load seeded the write cache.
    SessionSnapshot changed = *loaded;
    changed.intention = "today only";
    fixture.fileSystem->clearChanges();
    reader->save(changed);
    for (const std::string& change : fixture.fileSystem->changes()) {
        EXPECT_EQ(change.find("life-history"), std::string::npos) << change;
    }

    // One day file gone: the primary still loads, without that day.
    const std::string eighth = kit::parseJson(contents(primary))["archiveReferences"][0]["fileName"];
    fs::remove(fixture.history(eighth));
    auto third = fixture.makeStore();
    const auto partial = third->load();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->workSessions.size(), 2u);
    EXPECT_EQ(third->unavailableArchiveDays(), std::vector<std::string>{"2024-05-08"});
}

// A copy that cannot be written does not make a readable primary count as corrupt: the newest record is
// what the user sees, and nothing is written over it until the copy exists.
TEST(StoreLoad, AFailedCopyKeepsAReadablePrimaryAndBlocksWrites)
{
    // Each case pairs a primary that needs one kind of copy with a file operation whose failure
    // stops that copy. In all of them the primary itself remains readable.
    const struct {
        const char* name;
        std::function<std::string(StoreFixture&)> prepare;
        kit::FaultyFileSystem::Operation failing;
    } cases[] = {
        {"migration copy",
         [](StoreFixture&) {
             return recordBytes(document("newest"), [](kit::Json& json) { json["schemaVersion"] = 2; });
         },
         kit::FaultyFileSystem::Operation::writeTemporary},
        {"world copy",
         [](StoreFixture&) {
             return recordBytes(documentWithWorld("newest"),
                                [](kit::Json& json) { json["ecosystem"]["ruleVersion"] = 9; });
         },
         kit::FaultyFileSystem::Operation::list},
        {"quarantine copy",
         [](StoreFixture& fixture) {
             // A healthy store first writes the history, then one day file is damaged so that
             // loading wants to quarantine it. The primary is edited last, since its intention
             // must read "newest" and differ from the backup's.
             fixture.store->save(store_test::documentWithHistory());
             const std::string bytes = contents(fixture.folder / "session.json");
             const std::string eighth = kit::parseJson(bytes)["archiveReferences"][0]["fileName"];
             put(fixture.history(eighth), "damaged day");
             kit::Json json = kit::parseJson(bytes);
             json["intention"] = "newest";
             return kit::encodeJson(json);
         },
         kit::FaultyFileSystem::Operation::createDirectories},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        StoreFixture fixture;
        const std::string primary = example.prepare(fixture);
        put(fixture.folder / "session.json", primary);
        put(fixture.folder / "session.backup-1.json", recordBytes(document("an older state")));

        auto faulty = std::make_shared<kit::FaultyFileSystem>();
        // With a count of -1 the fault stays until heal is called, so trying again within the load
        // cannot get past it.
        faulty->fail(example.failing, EACCES, -1);
        SessionStore store(
            fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
        const auto loaded = store.load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "newest");
        EXPECT_FALSE(store.recoveredCorruptPrimary());
        EXPECT_TRUE(store.isWriteBlocked());
        // The block notice is looked for at the end of the list because a migration or world
        // notice may come before it.
        EXPECT_EQ(store.recoveryNotices().back(),
                  "为保护已有记录，暂停写入 session.json。请先备份并检查原文件。");
        EXPECT_TRUE(copies(fixture, ".corrupt-").empty());
        EXPECT_EQ(storeError([&] { store.save(*loaded); }).kind(), SessionStoreError::Kind::writesBlocked);
        // The bytes are compared after the refused save, which shows that neither the load nor the
        // save touched the only remaining original.
        EXPECT_EQ(contents(fixture.folder / "session.json"), primary);

        // Once the copy can be written, a fresh store carries on as usual.
        faulty->heal();
        SessionStore fresh(
            fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());
        ASSERT_TRUE(fresh.load());
        EXPECT_FALSE(fresh.isWriteBlocked());
    }
}

// A preservation copy whose rename landed and whose folder fsync then reported EIO used to count as not
// kept: a readable primary of an older version had every write blocked ("为保护已有记录，暂停写入"), and a
// restore failed before it began. The copy gets a save's landing check: what landed is kept.
TEST(StoreLoad, ACopyThatLandsButReportsFailureIsKept)
{
    using Operation = kit::FaultyFileSystem::Operation;
    const std::string older =
        recordBytes(document("newest"), [](kit::Json& json) { json["schemaVersion"] = 2; });
    StoreFixture fixture;
    const fs::path primary = fixture.folder / "session.json";
    put(primary, older);
    auto faulty = std::make_shared<kit::FaultyFileSystem>();
    SessionStore store(
        primary, [&] { return fixture.clock; }, faulty, berlin());

    // This fault is used up by the load's copy: the save below succeeds without a heal. The error
    // arrives after the rename, so the file is already in place when the failure is reported.
    faulty->fail(Operation::syncFolder, EIO);
    const auto loaded = store.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->intention, "newest");
    EXPECT_FALSE(store.isWriteBlocked());
    EXPECT_EQ(contents(fixture.folder / preservedName("migration-v2", older)), older);
    store.save(*loaded);
    // The save has replaced the old primary with version 3, which is allowed only because the
    // version 2 bytes are known to be in the copy checked above.
    EXPECT_EQ(SessionStore::checkVersions(contents(primary)), 3);

    // The copy of the record a restore replaces.
    const fs::path eighth = fixture.folder / "snapshots" / "2024-05-08.json";
    put(eighth, recordBytes(document("eighth")));
    // Armed again for the restore, which first copies the current record aside. If that copy
    // counted as failed, the restore would throw and never return the eighth.
    faulty->fail(Operation::syncFolder, EIO);
    EXPECT_EQ(store.restore(eighth).intention, "eighth");
    EXPECT_EQ(copies(fixture, ".before-restore-").size(), 1u);

    // A copy that cannot even be read back is not known to be kept: writes stay blocked as before.
    StoreFixture other;
    put(other.folder / "session.json", older);
    SessionStore unsure(
        other.folder / "session.json", [&] { return other.clock; }, faulty, berlin());
    faulty->fail(Operation::syncFolder, EIO);
    // The reads start to fail only after the folder sync, so the primary itself loads normally and
    // the trouble falls on reading the copy back. Four failures are enough here to defeat that
    // check.
    faulty->failAfter(Operation::syncFolder, Operation::read, EIO, 4);
    ASSERT_TRUE(unsure.load());
    EXPECT_TRUE(unsure.isWriteBlocked());
}

// One EIO reading session.json at launch used to show an older backup as if the primary were damaged,
// and every later save was blocked though the primary was intact. A read that may pass is tried again;
// a primary that stays unreadable fails the load and is never taken for a damaged one.
TEST(StoreLoad, APrimaryThatCannotBeReadForAMomentIsNotDamaged)
{
    using Operation = kit::FaultyFileSystem::Operation;
    for (const int error : {EIO, EINTR, EAGAIN}) {
        SCOPED_TRACE(error);
        StoreFixture fixture;
        const fs::path primary = fixture.folder / "session.json";
        put(primary, recordBytes(document("mine")));
        put(fixture.folder / "session.backup-1.json", recordBytes(document("older")));
        auto faulty = std::make_shared<kit::FaultyFileSystem>();
        // Two failures on the primary alone, then reads work. The load must try at least a third
        // time, and the backup stays readable throughout, so a wrong fallback would show up as
        // "older".
        faulty->failAt(Operation::read, primary, error, 2);
        SessionStore store(
            primary, [&] { return fixture.clock; }, faulty, berlin());

        const auto loaded = store.load();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->intention, "mine");
        EXPECT_FALSE(store.recoveredCorruptPrimary());
        // A read that succeeds on a later try leaves no trace for the user: no notice, no corrupt
        // copy, and the next save goes through.
        EXPECT_TRUE(store.recoveryNotices().empty());
        store.save(document("next"));
        EXPECT_EQ(intentionIn(primary), "next");
        EXPECT_TRUE(copies(fixture, ".corrupt-").empty());
    }

    // Unreadable for longer, or for a reason that does not pass: the load fails, nothing is recovered
    // in its place or copied, nothing is blocked, and once the primary reads the store carries on.
    for (const int error : {EIO, EACCES}) {
        SCOPED_TRACE(error);
        StoreFixture fixture;
        const fs::path primary = fixture.folder / "session.json";
        const std::string mine = recordBytes(document("mine"));
        put(primary, mine);
        put(fixture.folder / "session.backup-1.json", recordBytes(document("older")));
        auto faulty = std::make_shared<kit::FaultyFileSystem>();
        // The primary never becomes readable in this half, until the heal. EIO outlasts the
        // retries, and EACCES is a refusal that waiting does not cure.
        faulty->failAt(Operation::read, primary, error, -1);
        SessionStore store(
            primary, [&] { return fixture.clock; }, faulty, berlin());

        const SessionStoreError failure = storeError([&] { store.load(); });
        EXPECT_EQ(failure.kind(), SessionStoreError::Kind::unreadableFile);
        EXPECT_EQ(failure.url(), primary);
        EXPECT_FALSE(store.recoveredCorruptPrimary());
        EXPECT_FALSE(store.isWriteBlocked());
        EXPECT_TRUE(copies(fixture, ".corrupt-").empty());
        // The store is not blocked, yet this save still fails while the primary cannot be read,
        // and the check below shows that the old bytes are untouched.
        EXPECT_THROW(store.save(document("meanwhile")), SessionStoreError);
        EXPECT_EQ(contents(primary), mine);

        faulty->heal();
        // The same store saves again without another load, so the failed one left no lasting state
        // behind. The save moves the record it replaces into the first backup, which then reads
        // "mine" instead of "older".
        store.save(document("next"));
        EXPECT_EQ(intentionIn(primary), "next");
        EXPECT_EQ(intentionIn(fixture.folder / "session.backup-1.json"), "mine");
    }
}

// A writer killed between writing its temporary file and renaming it leaves a hidden
// ".<name>.tmp-<pid>-<n>" behind; a few hundred kills used to leave dozens for good. The load removes
// those of this store's writer that are older than the process, and nothing else.
TEST(StoreLoad, TemporariesOfKilledWritersAreRemovedAtLoad)
{
    StoreFixture fixture;
    put(fixture.folder / "session.json", recordBytes(document("mine")));
    // The load judges by file time, so these files are dated an hour back, before this test
    // process began. Without that they would look like a live writer's and be left alone.
    const auto putOld = [](const fs::path& path) {
        put(path, "partial");
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    const std::string day = "2024-05-08-" + std::string(64, 'a') + ".json";
    // One name for each place the store writes: the record, a numbered backup, a conflict copy, a
    // daily snapshot, a history day and a quarantined day. The folders below the main one must be
    // searched as well.
    const std::vector<fs::path> stale = {
        fixture.folder / ".session.json.tmp-4242-0",
        fixture.folder / ".session.backup-1.json.tmp-4242-3",
        fixture.folder / ".session.conflict-2024-05-10T120000-ABCDEF12.json.tmp-4242-4",
        fixture.folder / "snapshots" / ".2024-05-09.json.tmp-77-1",
        fixture.folder / "life-history" / ("." + day + ".tmp-77-2"),
        fixture.folder / "life-history" / "quarantine" / ".2024-05-08-0123456789abcdef.json.tmp-5-0",
    };
    // Each name misses a single condition for removal, and all are old enough, so age cannot be
    // what saves them.
    const std::vector<fs::path> others = {
        fixture.folder / ".notes.txt.tmp-4242-0",                // not a record file
        fixture.folder / ".session.json.tmp-x-0",                // not the writer's pattern
        fixture.folder / "session.json.tmp-4242-0",              // not hidden
        fixture.folder / ".other.json.tmp-4242-0",               // another primary's
        fixture.folder / "keepsakes" / ".index.json.tmp-4242-0", // another folder
        fixture.folder / (".session.json.tmp-" + std::to_string(::getpid()) + "-9"), // this process's
    };
    for (const auto& path : stale) {
        putOld(path);
    }
    for (const auto& path : others) {
        putOld(path);
    }
    // Written after this process began: possibly a live writer's.
    const fs::path fresh = fixture.folder / ".session.json.tmp-4242-7";
    put(fresh, "partial");

    // A read-only store writes nothing, and removes nothing either.
    {
        // The holder lives only inside these braces, so the lock no longer stands in the way when
        // the fixture's store loads afterwards and is expected to clean up.
        tessavin::DataDirectoryLock holder(fixture.folder.path());
        ASSERT_TRUE(holder.acquire());
        auto readOnly = fixture.makeStore();
        ASSERT_FALSE(readOnly->claimWriterLock());
        readOnly->load();
        for (const auto& path : stale) {
            EXPECT_TRUE(fs::exists(path)) << path;
        }
    }

    kit::LogCapture log;
    ASSERT_TRUE(fixture.store->load());
    for (const auto& path : stale) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const auto& path : others) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(fresh));
    // Six is the length of the stale list; a path added there changes this message too.
    EXPECT_EQ(log.matching("removed 6 temporary files left by an earlier process").size(), 1u);
}

// The backup is good, but the load still throws: taking it would let the next save overwrite
// damaged bytes of which no copy exists. A readable primary in the same trouble is shown with
// writes blocked instead.
TEST(StoreLoad, ARecoveryWhoseCorruptCopyCannotBeWrittenBlocksWrites)
{
    StoreFixture fixture;
    put(fixture.folder / "session.json", "damaged");
    put(fixture.folder / "session.backup-1.json", recordBytes(document("backup")));
    auto faulty = std::make_shared<kit::FaultyFileSystem>();
    faulty->fail(kit::FaultyFileSystem::Operation::writeTemporary, EACCES, -1);
    SessionStore store(
        fixture.folder / "session.json", [&] { return fixture.clock; }, faulty, berlin());

    const SessionStoreError error = storeError([&] { store.load(); });
    EXPECT_EQ(error.kind(), SessionStoreError::Kind::unreadableFile);
    // Only the opening of the reason is fixed; what follows the colon is left unchecked and
    // printed if the comparison fails.
    EXPECT_TRUE(error.reason().starts_with("无法保留损坏文件：")) << error.reason();
    EXPECT_TRUE(store.isWriteBlocked());
    // Unlike a load of an empty folder, this one did not finish, so the existing file does not
    // count as checked.
    EXPECT_FALSE(store.hasCheckedExistingFile());
}

} // namespace
