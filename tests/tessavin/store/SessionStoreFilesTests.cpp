/*
 * Checks which files a SessionStore puts beside its primary record, how they are named, and when
 * it holds back from writing. Most tests build a StoreFixture, whose temporary folder, adjustable
 * clock and recording file system are shared with the store under test. They call the store, then
 * compare its result, the folder's contents or the recorded list of changes. That list is cleared
 * just before the step being judged, so an empty list afterwards shows that this step attempted no
 * write. The remaining tests cover error texts, the dating of snapshots and records, and the
 * encoded form of a record.
 */
#include "kit/foundation/Iso8601.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using store_test::StoreFixture;
using store_test::TemporaryFolder;
using tessavin::SessionStore;
using tessavin::SessionStoreError;

// Builds one error through each factory and compares three views of it: the sentence for the user,
// the log label, and what(). The version factory appears twice, with 5 and -1, because its number
// is part of both texts.
TEST(SessionStoreError, EachCaseCarriesItsTextAndLogLabel)
{
    struct Case {
        SessionStoreError error;
        std::string description;
        std::string label;
    };
    // Just the last component, session.json, shows up in the expected sentences, and the labels
    // hold no path at all.
    const std::filesystem::path primary = "/data/Velmora/session.json";
    const std::vector<Case> cases = {
        {SessionStoreError::unreadableFile(primary, "日归档校验失败"),
         "无法读取本地记录（session.json）。原文件已保留：日归档校验失败", "unreadableFile"},
        {SessionStoreError::unsupportedVersion(5), "本地记录版本 5 暂不支持，原文件已保留。",
         "unsupportedVersion(5)"},
        {SessionStoreError::unsupportedVersion(-1), "本地记录版本 -1 暂不支持，原文件已保留。",
         "unsupportedVersion(-1)"},
        {SessionStoreError::recoveryFileChanged(primary),
         "恢复期间 session.json 已被修改，已停止写入以保留更新后的记录。", "recoveryFileChanged"},
        {SessionStoreError::writesBlocked(primary),
         "为保护已有记录，暂停写入 session.json。请先备份并检查原文件。", "writesBlocked"},
        {SessionStoreError::readOnly(primary), "另一个Sorelle正在使用这份记录，本窗口只读。", "readOnly"},
        {SessionStoreError::primaryChanged(primary,
                                           "/data/Velmora/session.conflict-2024-05-10T120000-ABCDEF12.json"),
         "记录已被另一个进程修改，没有覆盖它；本窗口的内容另存为 "
         "session.conflict-2024-05-10T120000-ABCDEF12.json。",
         "primaryChanged"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_EQ(c.error.logLabel(), c.label);
        // what() repeats the log label, not the sentence for the user, so code that prints the
        // exception gets the short form.
        EXPECT_STREQ(c.error.what(), c.label.c_str());
    }
    // A reason that itself looks like a placeholder is taken as text.
    EXPECT_EQ(SessionStoreError::unreadableFile("/x/{1}.json", "{0}").description(),
              "无法读取本地记录（{1}.json）。原文件已保留：{0}");
}

// Names are derived from the primary's stem plus a suffix, so session.json gives
// session.backup-1.json, while the snapshot and history folders have fixed names beside it.
TEST(SessionStoreFiles, SiblingNamesComeFromThePrimarysStem)
{
    StoreFixture fixture;
    const SessionStore& store = *fixture.store;
    const auto& folder = fixture.folder.path();
    EXPECT_EQ(store.backupURL(1), folder / "session.backup-1.json");
    EXPECT_EQ(store.backupURL(3), folder / "session.backup-3.json");
    EXPECT_EQ(store.snapshotsURL(), folder / "snapshots");
    EXPECT_EQ(store.historyURL(), folder / "life-history");
    EXPECT_EQ(store.quarantineURL(), folder / "life-history/quarantine");

    const std::string bytes = "{\"broken\":";
    // The first 16 hex digits stand for 8 bytes of the digest. They make the name depend on the
    // content, so equal bytes lead to the same file and different bytes to another.
    const std::string hash16 = kit::Sha256::hexDigest(bytes).substr(0, 16);
    EXPECT_EQ(store.preservationURL(bytes, "corrupt"), folder / ("session.corrupt-" + hash16 + ".json"));
    EXPECT_EQ(store.preservationURL(bytes, "migration-v2"),
              folder / ("session.migration-v2-" + hash16 + ".json"));
    // The kind becomes part of a file name. One with a path separator could point outside the
    // folder, so it is refused with an exception before any path is returned.
    EXPECT_THROW(store.preservationURL(bytes, "../x"), std::invalid_argument);

    // Local time of the store's clock (Berlin, summer time) and the first 8 characters of the id.
    const auto id = kit::UUID::parse("ABCDEF12-3456-4789-8ABC-DEF012345678").value();
    // The fixture clock stands at 12:00 in Berlin, hence T120000, and the id contributes ABCDEF12,
    // its part before the first hyphen.
    EXPECT_EQ(store.conflictCopyName(fixture.clock, id),
              folder / "session.conflict-2024-05-10T120000-ABCDEF12.json");

    // A primary named by the environment keeps its own name; every sibling still ends in ".json".
    SessionStore other("/tmp/run/record.data");
    EXPECT_EQ(other.backupURL(2), "/tmp/run/record.backup-2.json");
    EXPECT_EQ(other.preservationURL(bytes, "corrupt"), "/tmp/run/record.corrupt-" + hash16 + ".json");
    // hash returns all 64 hex digits; shortening to 16 is done where a name is built.
    EXPECT_EQ(SessionStore::hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SessionStoreFiles, APreservationCopyIsWrittenOnceAndNeverOverwritten)
{
    StoreFixture fixture;
    SessionStore& store = *fixture.store;
    const std::string bytes = "original bytes";
    store.preserve(bytes, "corrupt");
    const auto target = store.preservationURL(bytes, "corrupt");
    EXPECT_EQ(TemporaryFolder::read(target), bytes);
    // Masking with perms::all leaves just the permission bits, which must be exactly read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Whatever is at the name now stays as it is.
    TemporaryFolder::write(target, "changed by hand");
    // Drops the entries left by the first preserve call, so the empty list checked below speaks
    // for the second call alone.
    fixture.fileSystem->clearChanges();
    store.preserve(bytes, "corrupt");
    EXPECT_EQ(TemporaryFolder::read(target), "changed by hand");
    EXPECT_TRUE(fixture.fileSystem->changes().empty());
}

// A preserved world is recognised by its content hash, not by its whole name. The date in the name
// tells when the first copy was made and does not lead to a second copy on a later day.
TEST(SessionStoreFiles, AWorldIsPreservedOnceWhateverTheDate)
{
    StoreFixture fixture;
    // Created before the store is called, so that the message written during preserveWorld is
    // captured.
    kit::LogCapture log;
    const std::string world = R"({"ecosystem":{"ruleVersion":2}})";
    fixture.store->preserveWorld(world);
    const std::string hash16 = SessionStore::hash(world).substr(0, 16);
    const std::string first = "session.world-preserved-2024-05-10-" + hash16 + ".json";
    EXPECT_EQ(fixture.names(fixture.folder.path()), std::vector<std::string>{first});
    EXPECT_EQ(log.matching("preserved a world that could not be restored").size(), 1u);

    // The store reads this same field through its clock callback, so the change reaches it without
    // reopening. Three days of 86400 seconds move noon on 05-10 to noon on 05-13.
    fixture.clock = fixture.clock.addingTimeInterval(3 * 86400);
    // The same bytes add no file although the date has changed. The next call passes different
    // bytes and does add one, dated 05-13, which makes two files in total.
    fixture.store->preserveWorld(world);
    fixture.store->preserveWorld(R"({"ecosystem":{"ruleVersion":3}})");
    const auto names = fixture.names(fixture.folder.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], first);
    // The first 35 characters are the 24 of "session.world-preserved-" and the 11 of
    // "2024-05-13-"; the hash follows. Sorting puts the 05-10 file at index 0.
    EXPECT_EQ(names[1].substr(0, 35), "session.world-preserved-2024-05-13-");

    // A folder that cannot be listed is an error the caller sees.
    SessionStore missing(fixture.folder / "absent/session.json");
    EXPECT_THROW(missing.preserveWorld(world), kit::FileError);
}

TEST(SessionStoreFiles, AReadOnlyStoreWritesNothingAtAll)
{
    StoreFixture fixture;
    tessavin::DataDirectoryLock holder(fixture.folder.path()); // another instance writes here
    ASSERT_TRUE(holder.acquire());
    SessionStore& store = *fixture.store;
    // The failed claim is what puts this store into read-only mode, so holder must already have
    // the lock and keep it until the test ends.
    ASSERT_FALSE(store.claimWriterLock());
    fixture.fileSystem->clearChanges();

    const std::string bytes = "damaged";
    // The three preserving calls return quietly without writing, whereas archive below throws, so
    // its caller learns that nothing was archived.
    store.preserve(bytes, "corrupt");
    store.preserveWorld(bytes);
    store.quarantine(bytes, "2024-05-08");
    EXPECT_THROW(store.archive(store_test::documentWithHistory()), SessionStoreError);
    tessavin::SessionSnapshot document = store_test::documentWithHistory();
    // The file name joins the day key and a 64-character hash, here a run of the letter a.
    const tessavin::LifeArchiveReference reference{
        "2024-05-08", "2024-05-08-" + std::string(64, 'a') + ".json", std::string(64, 'a')};
    // Isolation still works in memory: the day is reported as unavailable even though its bytes
    // are not put into quarantine.
    store.isolateUnavailableDays({{reference, bytes}}, document);
    EXPECT_EQ(store.unavailableArchiveDays(), std::vector<std::string>{"2024-05-08"});

    // Both checks are needed. names() sees regular files only, so a newly created folder would
    // show up just in the recorded changes.
    EXPECT_EQ(fixture.fileSystem->changes(), std::vector<std::string>{});
    EXPECT_EQ(fixture.names(fixture.folder.path()), std::vector<std::string>{".velmora.lock"});
}

// Writes snapshots with matching, missing and contradictory dates and checks their ranking. The
// clock stands at 2024-05-10 12:00 in Berlin, which is 10:00 UTC.
TEST(SessionStoreFiles, DailySnapshotsAreListedNewestFirstWithSuspectOnesLast)
{
    StoreFixture fixture;
    const auto snapshots = fixture.folder / "snapshots";
    std::filesystem::create_directory(snapshots);
    const auto stamped = [](const char* date) { return std::string(R"({"lastUpdated":")") + date + "\"}"; };
    TemporaryFolder::write(snapshots / "2024-05-08.json", stamped("2024-05-08T10:00:00Z"));
    TemporaryFolder::write(snapshots / "2024-05-09.json", R"({"schemaVersion":3})");        // no lastUpdated
    // The content is stamped exactly two days after the clock, so the entry is suspect even though
    // its file name is today's date.
    TemporaryFolder::write(snapshots / "2024-05-10.json", stamped("2024-05-12T10:00:00Z")); // > 1 day ahead
    TemporaryFolder::write(snapshots / "2024-05-12.json",
                           stamped("2024-05-10T10:00:00Z")); // named 2 days ahead
    TemporaryFolder::write(snapshots / "2024-05-11.json", stamped("2024-05-10T11:00:00Z")); // tomorrow: fine
    // This name and the next two are left out of the list: a one-digit month, an extra extension,
    // and a year in non-ASCII digits.
    TemporaryFolder::write(snapshots / "2024-5-07.json", stamped("2024-05-07T10:00:00Z"));
    TemporaryFolder::write(snapshots / "2024-05-07.json.bak", stamped("2024-05-07T10:00:00Z"));
    TemporaryFolder::write(snapshots / "٢٠٢٤-05-07.json", stamped("2024-05-07T10:00:00Z"));

    const auto list = SessionStore::dailySnapshots(fixture.folder / "session.json", fixture.clock,
                                                   *fixture.fileSystem, store_test::berlin().timeZone());
    std::vector<std::string> keys;
    for (const auto& entry : list) {
        keys.push_back(entry.dayKey);
    }
    // The order follows the day in the file name within two groups: 11, 09, 08 are plausible, then
    // 12, 10 are suspect. Sorting the suspects by lastUpdated would put 10 before 12, since its
    // stamp is the later one.
    EXPECT_EQ(keys, (std::vector<std::string>{"2024-05-11", "2024-05-09", "2024-05-08", "2024-05-12",
                                              "2024-05-10"}));
    // A missing lastUpdated leaves the date empty but does not make the entry suspect.
    EXPECT_EQ(list[1].lastUpdated, std::nullopt);
    EXPECT_EQ(list[1].url, snapshots / "2024-05-09.json");
    EXPECT_EQ(list[2].lastUpdated, kit::iso8601::parseDateTime("2024-05-08T10:00:00Z"));

    // A folder that does not exist gives an empty list here, unlike preserveWorld, which throws.
    EXPECT_TRUE(SessionStore::dailySnapshots(fixture.folder / "absent/session.json", fixture.clock).empty());
}

TEST(SessionStoreFiles, TheContentDateIsLastUpdatedElseTheModificationDate)
{
    StoreFixture fixture;
    const auto file = fixture.folder / "record.json";
    TemporaryFolder::write(file, R"({"lastUpdated":"2024-05-01T08:00:00Z","other":1})");
    EXPECT_EQ(fixture.store->contentDate(file), kit::iso8601::parseDateTime("2024-05-01T08:00:00Z"));

    TemporaryFolder::write(file, "not json");
    // Read after the write, because writing the file changes its modification time. Content that
    // is not JSON then falls back to this value.
    const auto modified = fixture.fileSystem->attributes(file)->modificationDate();
    EXPECT_EQ(fixture.store->contentDate(file), modified);

    // With no file there is no modification time to fall back on, so the result is empty.
    EXPECT_EQ(fixture.store->contentDate(fixture.folder / "absent.json"), std::nullopt);
}

} // namespace

namespace {

// Encodes the same document without and with provenance. Provenance adds one writtenBy key and
// must not disturb how the document itself reads back.
TEST(SessionStoreFiles, ARecordFileIsTheCompactSortedDocumentWithItsProvenance)
{
    store_test::StoreFixture fixture;
    const tessavin::SessionSnapshot document = store_test::documentWithHistory();
    const std::string plain = fixture.store->encodeRecord(document);
    EXPECT_EQ(plain.find('\n'), std::string::npos);
    // Without provenance the key is absent altogether, not present with a null value.
    EXPECT_EQ(plain.find("writtenBy"), std::string::npos);
    EXPECT_EQ(plain, kit::encodeJson(kit::toJson(document)));

    const tessavin::WrittenBy provenance{"1.2.0", "42", "abc123", "def456", true};
    fixture.store->setProvenance(provenance);
    const std::string stamped = fixture.store->encodeRecord(document);
    const kit::Json json = kit::parseJson(stamped);
    EXPECT_EQ(kit::fromJson<tessavin::WrittenBy>(json.at("writtenBy")), provenance);
    EXPECT_EQ(kit::fromJson<tessavin::SessionSnapshot>(json), document);
    // "wo" sorts before "wr", so the position of these two keys shows that writtenBy is sorted in
    // with the rest.
    EXPECT_LT(stamped.find("\"workSessions\""), stamped.find("\"writtenBy\"")); // keys in sorted order
    // A reopened store keeps the provenance without a second call to setProvenance.
    EXPECT_EQ(fixture.store->reopened()->provenance(), provenance);
}

} // namespace
