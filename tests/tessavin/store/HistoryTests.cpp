#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using records_test::local;
using store_test::berlin;
using store_test::StoreFixture;
using store_test::TemporaryFolder;
using tessavin::LifeArchiveReference;
using tessavin::LifeDayArchive;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;
using tessavin::SessionStoreError;
using tessavin::UnavailableArchive;

std::vector<std::string> dayKeys(const std::vector<LifeArchiveReference>& references)
{
    std::vector<std::string> keys;
    for (const auto& reference : references) {
        keys.push_back(reference.dayKey);
    }
    return keys;
}

std::vector<std::string> writes(const store_test::RecordingFileSystem& fileSystem)
{
    std::vector<std::string> found;
    for (const auto& change : fileSystem.changes()) {
        if (!change.starts_with("createDirectories")) {
            found.push_back(change);
        }
    }
    return found;
}

const LifeArchiveReference* referenceOf(const SessionSnapshot& document, const std::string& dayKey)
{
    for (const auto& reference : document.archiveReferences) {
        if (reference.dayKey == dayKey) {
            return &reference;
        }
    }
    return nullptr;
}

// The error `readArchive` gives for a reference, with the store's caches empty.
std::string readFailure(StoreFixture& fixture, const LifeArchiveReference& reference)
{
    try {
        fixture.makeStore()->readArchive(reference);
    } catch (const SessionStoreError& error) {
        return error.reason();
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "read";
}

TEST(HistoryArchive, PastDaysLeaveTheRecordAndTodayStays)
{
    StoreFixture fixture;
    const kit::Calendar calendar = berlin();
    fixture.store->setProvenance(tessavin::WrittenBy{"1.0.0", "7", "abc", "def", false});
    SessionSnapshot document =
        store_test::documentWithHistory(); // closed rounds 1 (05-08), 2 (05-09), 3 (today)
    auto open = store_test::closedRound(4, "2024-05-09", local(calendar, 2024, 5, 9, 20));
    open.closedAt.reset();
    document.workSessions.push_back(open);
    document.workSessions.push_back(
        store_test::closedRound(5, "../../escape", local(calendar, 2024, 5, 7, 9)));
    const auto review = [](const char* key, kit::Date at) {
        tessavin::EveningReview made;
        made.dayKey = key;
        made.rating = 4;
        made.updatedAt = at;
        return made;
    };
    document.eveningReviews = {review("2024-05-09", local(calendar, 2024, 5, 9, 22)),
                               review("2024-05-10", local(calendar, 2024, 5, 10, 11))};
    document.lifeEvents = {store_test::lifeEvent(6, "2024-05-09", local(calendar, 2024, 5, 9, 18)),
                           store_test::lifeEvent(7, "2024-05-10", local(calendar, 2024, 5, 10, 8))};
    document.archivedDays = {{"2024-05-07", {store_test::task(8, "old task")}},
                             {"2024-05-10", {store_test::task(9, "today's list")}},
                             {"2024-5-1", {store_test::task(10, "odd key")}}};

    auto byRound = store_test::worldEvent("rest:A", local(calendar, 2024, 5, 10, 11));
    byRound.sessionID = records_test::uuid(1); // round of 05-08, whatever its date
    byRound.dayKey = "2024-05-10";             // its own day plays no part
    auto byTask = store_test::worldEvent("task:B", local(calendar, 2024, 5, 10, 11));
    byTask.sessionID = records_test::uuid(99); // no such round: the task decides
    byTask.taskID = records_test::uuid(8);
    auto beforeDayStart = store_test::worldEvent("rest:C", local(calendar, 2024, 5, 10, 3)); // 03:00 → 05-09
    auto today = store_test::worldEvent("rest:D", local(calendar, 2024, 5, 10, 5));
    document.worldEvents = {byRound, byTask, beforeDayStart, today};

    const SessionSnapshot before = document;
    const SessionSnapshot result = fixture.store->archive(document);
    EXPECT_EQ(document, before); // the caller's document is not changed

    EXPECT_EQ(dayKeys(result.archiveReferences),
              (std::vector<std::string>{"2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10"}));
    // Open rounds, today's records and records whose day key could not be a file name stay.
    ASSERT_EQ(result.workSessions.size(), 3u);
    EXPECT_EQ(result.workSessions[0].id, records_test::uuid(3));
    EXPECT_EQ(result.workSessions[1].id, records_test::uuid(4));
    EXPECT_EQ(result.workSessions[2].dayKey, "../../escape");
    ASSERT_EQ(result.eveningReviews.size(), 1u);
    EXPECT_EQ(result.eveningReviews[0].dayKey, "2024-05-10");
    ASSERT_EQ(result.lifeEvents.size(), 1u);
    EXPECT_EQ(result.lifeEvents[0].id, records_test::uuid(7));
    ASSERT_EQ(result.archivedDays.size(), 1u);
    EXPECT_EQ(result.archivedDays[0].dayKey, "2024-5-1");
    ASSERT_EQ(result.worldEvents.size(), 1u);
    EXPECT_EQ(result.worldEvents[0].id, "rest:D");

    // Each file is named by its day and the SHA-256 of its bytes and holds that day's records.
    std::vector<std::string> files;
    for (const auto& reference : result.archiveReferences) {
        EXPECT_TRUE(SessionStore::isValidReference(reference));
        const std::string bytes = TemporaryFolder::read(fixture.history(reference.fileName));
        EXPECT_EQ(SessionStore::hash(bytes), reference.sha256);
        files.push_back(reference.fileName);
    }
    EXPECT_EQ(fixture.names(fixture.history()), files);
    const auto dayOf = [&](const std::string& key) {
        return fixture.makeStore()->readArchive(*referenceOf(result, key));
    };
    const LifeDayArchive may7 = dayOf("2024-05-07");
    EXPECT_TRUE(may7.hasTaskArchive);
    ASSERT_EQ(may7.worldEvents.size(), 1u);
    EXPECT_EQ(may7.worldEvents[0].id, "task:B");
    EXPECT_EQ(may7.writtenBy, fixture.store->provenance());
    const LifeDayArchive may8 = dayOf("2024-05-08");
    ASSERT_EQ(may8.workSessions.size(), 1u);
    EXPECT_FALSE(may8.hasTaskArchive);
    ASSERT_EQ(may8.worldEvents.size(), 1u);
    EXPECT_EQ(may8.worldEvents[0].id, "rest:A");
    const LifeDayArchive may9 = dayOf("2024-05-09");
    EXPECT_EQ(may9.workSessions.size(), 1u);
    EXPECT_EQ(may9.eveningReviews.size(), 1u);
    EXPECT_EQ(may9.lifeEvents.size(), 1u);
    ASSERT_EQ(may9.worldEvents.size(), 1u);
    EXPECT_EQ(may9.worldEvents[0].id, "rest:C");
    const LifeDayArchive may10 = dayOf("2024-05-10");
    EXPECT_TRUE(may10.hasTaskArchive);
    EXPECT_TRUE(may10.workSessions.empty());

    // Reading the days back into the result gives the whole history again.
    SessionSnapshot whole = result;
    whole.archiveReferences.clear();
    for (const auto& key : {"2024-05-07", "2024-05-08", "2024-05-09", "2024-05-10"}) {
        SessionStore::hydrate(whole, dayOf(key));
    }
    SessionStore::sortHistory(whole);
    EXPECT_EQ(whole.workSessions.size(), before.workSessions.size());
    EXPECT_EQ(whole.worldEvents.size(), before.worldEvents.size());
    EXPECT_EQ(whole.archivedDays.size(), before.archivedDays.size());
}

// A task listed on an earlier day and ticked off today, before any round of today, must stay with
// today's record: filing it by the day its task was listed put today's event in an old day's file.
TEST(HistoryArchive, ATaskCompletedTodayStaysWithTodayWhateverDayListedIt)
{
    StoreFixture fixture;
    const kit::Calendar calendar = berlin();
    SessionSnapshot document = store_test::documentWithHistory();
    document.archivedDays = {{"2024-05-07", {store_test::task(8, "carried task")}}};
    auto completedToday = store_test::worldEvent("task:TODAY", local(calendar, 2024, 5, 10, 9));
    completedToday.kind = tessavin::WorldEvent::Kind::taskCompleted;
    completedToday.taskID = records_test::uuid(8);
    completedToday.dayKey = "2024-05-10";
    auto listedOnly = store_test::worldEvent("task:OLD", local(calendar, 2024, 5, 10, 9));
    listedOnly.taskID = records_test::uuid(8); // no day of its own: the day that listed the task decides
    document.worldEvents = {completedToday, listedOnly};

    const SessionSnapshot result = fixture.store->archive(document);
    ASSERT_EQ(result.worldEvents.size(), 1u);
    EXPECT_EQ(result.worldEvents[0].id, "task:TODAY");
    const LifeDayArchive may7 = fixture.makeStore()->readArchive(*referenceOf(result, "2024-05-07"));
    ASSERT_EQ(may7.worldEvents.size(), 1u);
    EXPECT_EQ(may7.worldEvents[0].id, "task:OLD");
}

TEST(HistoryArchive, ADocumentWithoutPastDaysTouchesNothing)
{
    StoreFixture fixture;
    SessionSnapshot document(local(berlin(), 2024, 5, 10, 12), berlin());
    document.workSessions = {store_test::closedRound(1, "2024-05-10", local(berlin(), 2024, 5, 10, 9))};
    const SessionSnapshot result = fixture.store->archive(document);
    EXPECT_TRUE(result.archiveReferences.empty());
    EXPECT_EQ(result.workSessions, document.workSessions);
    EXPECT_TRUE(fixture.fileSystem->changes().empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.history()));
}

TEST(HistoryArchive, AnUnchangedSaveWritesNothingAndAChangedDayGetsANewFile)
{
    StoreFixture fixture;
    SessionSnapshot document = store_test::documentWithHistory();
    const SessionSnapshot first = fixture.store->archive(document);
    ASSERT_EQ(first.archiveReferences.size(), 2u);
    EXPECT_EQ(writes(*fixture.fileSystem).size(), 2u);

    // The same store, and a new one with empty caches, find every day already on disk.
    fixture.fileSystem->clearChanges();
    EXPECT_EQ(fixture.store->archive(document).archiveReferences, first.archiveReferences);
    EXPECT_EQ(fixture.makeStore()->archive(document).archiveReferences, first.archiveReferences);
    EXPECT_TRUE(fixture.fileSystem->changes().empty());

    // One past day changes: one new file; the older one stays on disk, no longer referenced.
    document.workSessions[1].intention = "renamed";
    const SessionSnapshot second = fixture.store->archive(document);
    EXPECT_EQ(writes(*fixture.fileSystem).size(), 1u);
    EXPECT_EQ(*referenceOf(second, "2024-05-08"), *referenceOf(first, "2024-05-08"));
    EXPECT_NE(*referenceOf(second, "2024-05-09"), *referenceOf(first, "2024-05-09"));
    EXPECT_TRUE(std::filesystem::exists(fixture.history(referenceOf(first, "2024-05-09")->fileName)));
    EXPECT_EQ(fixture.names(fixture.history()).size(), 3u);
}

TEST(HistoryArchive, ForeignBytesUnderADayFilesNameAreQuarantinedOnceThenReplaced)
{
    StoreFixture fixture;
    const SessionSnapshot document = store_test::documentWithHistory();
    const SessionSnapshot first = fixture.store->archive(document);
    const LifeArchiveReference reference = *referenceOf(first, "2024-05-08");
    const auto path = fixture.history(reference.fileName);
    const std::string good = TemporaryFolder::read(path);
    const std::string foreign = "{\"not\":\"the day\"}";
    const std::string kept = "2024-05-08-" + SessionStore::hash(foreign).substr(0, 16) + ".json";

    for (int round = 0; round < 2; ++round) {
        TemporaryFolder::write(path, foreign);
        fixture.fileSystem->clearChanges();
        EXPECT_EQ(fixture.makeStore()->archive(document).archiveReferences, first.archiveReferences);
        EXPECT_EQ(TemporaryFolder::read(path), good);
        EXPECT_EQ(fixture.names(fixture.folder / "life-history/quarantine"), std::vector<std::string>{kept});
        EXPECT_EQ(TemporaryFolder::read(fixture.folder / "life-history/quarantine" / kept), foreign);
        // The second time the same bytes are met, they are not copied again.
        EXPECT_EQ(writes(*fixture.fileSystem).size(), round == 0 ? 2u : 1u);
    }

    // Bytes that are there but cannot be read are never replaced unseen: the pass fails instead.
    fixture.fileSystem->failReads(path, EIO);
    EXPECT_THROW(fixture.makeStore()->archive(document), kit::FileError);
    fixture.fileSystem->heal();
    EXPECT_EQ(TemporaryFolder::read(path), good);
}

TEST(HistoryRead, DamagedOrMismatchedDayFilesAreRefused)
{
    StoreFixture fixture;
    const SessionSnapshot written = fixture.store->archive(store_test::documentWithHistory());
    const LifeArchiveReference reference = *referenceOf(written, "2024-05-08");
    const auto path = fixture.history(reference.fileName);
    const std::string good = TemporaryFolder::read(path);
    EXPECT_EQ(readFailure(fixture, reference), "read");

    // A flipped byte, seen also by a store that had the file cached.
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x01;
    TemporaryFolder::write(path, flipped);
    EXPECT_EQ(readFailure(fixture, reference), "日归档校验失败");
    try {
        fixture.store->readArchive(reference);
        ADD_FAILURE() << "a flipped byte was not noticed";
    } catch (const SessionStoreError& error) {
        EXPECT_EQ(error.url(), path);
    }

    // Right checksum, wrong version or day.
    const auto withContent = [&](const std::string& key, kit::Json value) {
        const std::string bytes = kit::encodeJson(value);
        const std::string sha = SessionStore::hash(bytes);
        const LifeArchiveReference made{key, key + "-" + sha + ".json", sha};
        TemporaryFolder::write(fixture.history(made.fileName), bytes);
        return made;
    };
    kit::Json day = kit::toJson(LifeDayArchive::empty("2024-05-08"));
    day["schemaVersion"] = 2;
    EXPECT_EQ(readFailure(fixture, withContent("2024-05-08", day)), "日归档版本或日期不匹配");
    EXPECT_EQ(
        readFailure(fixture, withContent("2024-05-09", kit::toJson(LifeDayArchive::empty("2024-05-08")))),
        "日归档版本或日期不匹配");
    kit::Json provenance = kit::toJson(LifeDayArchive::empty("2024-05-08"));
    provenance["writtenBy"] = "not an object";
    const LifeArchiveReference lenient = withContent("2024-05-08", provenance);
    EXPECT_EQ(readFailure(fixture, lenient), "read");
    EXPECT_EQ(fixture.makeStore()->readArchive(lenient).writtenBy, std::nullopt);

    // References that break the naming rules are never turned into a path.
    const std::string sha = reference.sha256;
    for (const LifeArchiveReference& bad : std::vector<LifeArchiveReference>{
             {"2024-05-08", "../session.json", sha},
             {"2024-05-08", "2024-05-08-" + sha + ".JSON", sha},
             {"2024-5-08", "2024-5-08-" + sha + ".json", sha},
             {"2024-05-08", "2024-05-08-" + std::string(64, 'A') + ".json", std::string(64, 'A')},
         }) {
        EXPECT_FALSE(SessionStore::isValidReference(bad)) << bad.fileName;
        EXPECT_EQ(readFailure(fixture, bad), "日归档引用格式无效") << bad.fileName;
    }
    EXPECT_EQ(readFailure(fixture, {"2024-05-01", "2024-05-01-" + sha + ".json", sha}).substr(0, 6),
              "other:");
}

// Unavailable days of a loaded record: what happens to each depends on why its file could not be used.
class HistoryIsolation : public testing::Test {
  protected:
    void SetUp() override
    {
        // An older version of 05-08 and 05-09, named by backup 2; then the current versions.
        older = fixture.store->archive(store_test::documentWithHistory());
        SessionSnapshot changed = store_test::documentWithHistory();
        changed.workSessions[0].intention = "newer 05-08";
        changed.workSessions[1].intention = "newer 05-09";
        current = fixture.store->archive(changed);
        TemporaryFolder::write(fixture.folder / "session.backup-1.json", "not json");
        TemporaryFolder::write(
            fixture.folder / "session.backup-2.json",
            kit::encodeJson(kit::Json{{"archiveReferences", kit::toJson(older.archiveReferences)}}));
        document = SessionSnapshot(fixture.clock, berlin());
    }

    StoreFixture fixture;
    SessionSnapshot older;
    SessionSnapshot current;
    SessionSnapshot document;
};

TEST_F(HistoryIsolation, DamagedAndMissingDaysComeBackFromBackupsAndTheOthersStayReferenced)
{
    const LifeArchiveReference may8 = *referenceOf(current, "2024-05-08");
    const LifeArchiveReference may9 = *referenceOf(current, "2024-05-09");
    const LifeArchiveReference may6{"2024-05-06", "2024-05-06-" + may8.sha256 + ".json", may8.sha256};
    const std::string damaged = "{\"damaged\":true}";
    std::filesystem::remove(fixture.history(may9.fileName)); // gone

    kit::LogCapture log;
    auto store = fixture.makeStore();
    const auto notices = store->isolateUnavailableDays(
        {{may8, damaged}, {may9, std::nullopt}, {may6, std::nullopt}}, document);
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "2024-05-08、2024-05-09 的日归档已从较早的备份恢复，原文件已保留。",
                           "2024-05-06 的日归档暂时无法读取，原文件已保留；其余记录照常读写。"}));
    EXPECT_EQ(log.matching("day archives unreadable: 3; restored from backup: 2").size(), 1u);
    EXPECT_EQ(store->unavailableArchiveDays(), std::vector<std::string>{"2024-05-06"});

    // The older versions' records are in the document, in order, beside today's.
    ASSERT_EQ(document.workSessions.size(), 2u);
    EXPECT_EQ(document.workSessions[0].intention, "round 1");
    EXPECT_EQ(document.workSessions[1].intention, "round 2");
    // The damaged bytes are kept; the damaged file itself is untouched.
    EXPECT_EQ(fixture.names(fixture.folder / "life-history/quarantine"),
              std::vector<std::string>{"2024-05-08-" + SessionStore::hash(damaged).substr(0, 16) + ".json"});
    EXPECT_TRUE(std::filesystem::exists(fixture.history(may8.fileName)));

    // The next record references the damaged day's restored version anew, and keeps the missing and
    // the unreadable day's own references.
    const SessionSnapshot next = store->archive(document);
    EXPECT_EQ(next.archiveReferences,
              (std::vector<LifeArchiveReference>{*referenceOf(older, "2024-05-08"), may9, may6}));

    // An empty input resets the lists.
    EXPECT_TRUE(store->isolateUnavailableDays({}, document).empty());
    EXPECT_TRUE(store->unavailableArchiveDays().empty());
}

TEST_F(HistoryIsolation, ADayFileThatIsThereButUnreadableNowKeepsItsReference)
{
    // The newest version of 05-08 could not be read at load, though a backup names an older one.
    const LifeArchiveReference may8 = *referenceOf(current, "2024-05-08");
    const auto path = fixture.history(may8.fileName);
    fixture.fileSystem->failReads(path, EIO);
    auto store = fixture.makeStore();
    EXPECT_THROW(store->readArchive(may8), kit::FileError);

    const auto notices = store->isolateUnavailableDays({{may8, std::nullopt}}, document);
    EXPECT_EQ(notices,
              std::vector<std::string>{"2024-05-08 的日归档暂时无法读取，原文件已保留；其余记录照常读写。"});
    EXPECT_TRUE(document.workSessions.empty()); // not replaced by the older version
    EXPECT_FALSE(std::filesystem::exists(fixture.folder / "life-history/quarantine"));
    EXPECT_EQ(store->archive(document).archiveReferences, std::vector<LifeArchiveReference>{may8});

    // Bytes that were read after all and match their reference are not damage either.
    SessionSnapshot other(fixture.clock, berlin());
    store->isolateUnavailableDays({{may8, TemporaryFolder::read(path)}}, other);
    EXPECT_TRUE(other.workSessions.empty());
    EXPECT_EQ(store->unavailableArchiveDays(), std::vector<std::string>{"2024-05-08"});
    EXPECT_FALSE(std::filesystem::exists(fixture.folder / "life-history/quarantine"));

    // Once the file reads again, the newest version is what comes back.
    fixture.fileSystem->heal();
    EXPECT_EQ(fixture.makeStore()->readArchive(may8).workSessions.at(0).intention, "newer 05-08");
}

TEST_F(HistoryIsolation, ReferencesFromBackupsAreCheckedBeforeTheyBecomePaths)
{
    // A backup names a "day file" outside the history folder whose bytes would pass every other check.
    const LifeArchiveReference may8 = *referenceOf(current, "2024-05-08");
    LifeDayArchive outside = LifeDayArchive::empty("2024-05-08");
    outside.workSessions = {
        store_test::closedRound(42, "2024-05-08", records_test::local(berlin(), 2024, 5, 8, 7))};
    const std::string bytes = kit::encodeJson(kit::toJson(outside));
    const std::string sha = SessionStore::hash(bytes);
    TemporaryFolder::write(fixture.folder / ("2024-05-08-" + sha + ".json"), bytes);
    const std::vector<LifeArchiveReference> escaping = {
        {"2024-05-08", "../2024-05-08-" + sha + ".json", sha},
        {"2024-05-08", "/" + (fixture.folder / ("2024-05-08-" + sha + ".json")).string(), sha},
    };
    TemporaryFolder::write(fixture.folder / "session.backup-1.json",
                           kit::encodeJson(kit::Json{{"archiveReferences", kit::toJson(escaping)}}));
    std::filesystem::remove(fixture.history(may8.fileName));

    auto store = fixture.makeStore();
    store->isolateUnavailableDays({{may8, std::nullopt}}, document);
    ASSERT_EQ(document.workSessions.size(), 1u);
    EXPECT_EQ(document.workSessions[0].intention, "round 1"); // from backup 2's file, not the outside one

    // A backup's reference whose day the document already holds is not merged a second time.
    SessionSnapshot again(fixture.clock, berlin());
    const LifeArchiveReference olderMay8 = *referenceOf(older, "2024-05-08");
    SessionStore::hydrate(again, store->readArchive(olderMay8));
    const LifeArchiveReference missing{"2024-05-08", "2024-05-08-" + std::string(64, 'c') + ".json",
                                       std::string(64, 'c')};
    store->isolateUnavailableDays({{missing, std::nullopt}}, again, {olderMay8});
    EXPECT_EQ(again.workSessions.size(), 1u);
    EXPECT_EQ(store->unavailableArchiveDays(), std::vector<std::string>{"2024-05-08"});
}

// A day file missing at the load (a sync tool moving it, a slow network folder) used to be replaced
// for good: the next save referenced the older version a backup named, and when the file came back
// its edit was gone from the record. The day is only shown from the older version meanwhile.
class HistoryMissingDay : public testing::Test {
  protected:
    void SetUp() override
    {
        SessionSnapshot document = store_test::documentWithHistory();
        fixture.store->save(document);
        document.workSessions[0].intention = "edited 05-08";
        fixture.store->save(document); // backup 1 names the version before the edit
        edited = fixture.store->archiveWriteCache().at("2024-05-08").reference;
    }
    void moveAway() { std::filesystem::rename(fixture.history(edited.fileName), fixture.folder / "away"); }
    void moveBack() { std::filesystem::rename(fixture.folder / "away", fixture.history(edited.fileName)); }
    std::string intentionOf(const SessionSnapshot& document, const std::string& dayKey)
    {
        for (const auto& round : document.workSessions) {
            if (round.dayKey == dayKey) {
                return round.intention;
            }
        }
        return "(none)";
    }

    StoreFixture fixture;
    LifeArchiveReference edited;
};

TEST_F(HistoryMissingDay, AnUnchangedDayKeepsPointingAtItsMissingFile)
{
    moveAway();
    auto store = fixture.makeStore();
    SessionSnapshot loaded = *store->load();
    EXPECT_EQ(intentionOf(loaded, "2024-05-08"), "round 1"); // shown from the backup's older file
    loaded.workSessions[1].intention = "edited 05-09";
    kit::LogCapture log;
    store->save(loaded);
    EXPECT_TRUE(log.matching("kept beside newer edits").empty());
    EXPECT_FALSE(std::filesystem::exists(fixture.history(edited.fileName)));

    moveBack();
    const SessionSnapshot reloaded = *fixture.makeStore()->load();
    EXPECT_EQ(intentionOf(reloaded, "2024-05-08"), "edited 05-08");
    EXPECT_EQ(intentionOf(reloaded, "2024-05-09"), "edited 05-09");
}

TEST_F(HistoryMissingDay, ChangingTheDayMeanwhileWritesANewFileAndSaysSo)
{
    moveAway();
    auto store = fixture.makeStore();
    SessionSnapshot loaded = *store->load();
    loaded.workSessions[0].intention = "edited again while missing";
    kit::LogCapture log;
    store->save(loaded);
    EXPECT_EQ(log.matching("missing day archive kept beside newer edits: 2024-05-08").size(), 1u);
    store->save(loaded); // said once
    EXPECT_EQ(log.matching("kept beside newer edits").size(), 1u);

    moveBack();
    const SessionSnapshot reloaded = *fixture.makeStore()->load();
    EXPECT_EQ(intentionOf(reloaded, "2024-05-08"), "edited again while missing");
    EXPECT_TRUE(std::filesystem::exists(fixture.history(edited.fileName))); // never deleted
}

// A day that got a new record while its newest file was missing used to drop that file's reference: when
// the file came back, what only it held (here the edit of round 1) was in no record. The reference is now
// kept until the file is read again; then its records join the day by identity, nothing twice, and
// only what was changed meanwhile keeps the newer version.
TEST_F(HistoryMissingDay, ANewRecordMeanwhileKeepsTheMissingFileUntilItReadsAgain)
{
    const auto roundsOf = [](const SessionSnapshot& document, const std::string& dayKey) {
        std::vector<std::string> intentions;
        for (const auto& round : document.workSessions) {
            if (round.dayKey == dayKey) {
                intentions.push_back(round.intention);
            }
        }
        std::sort(intentions.begin(), intentions.end());
        return intentions;
    };
    moveAway();
    auto store = fixture.makeStore();
    SessionSnapshot loaded = *store->load();
    loaded.workSessions.push_back(store_test::closedRound(7, "2024-05-08", local(berlin(), 2024, 5, 8, 15)));
    store->save(loaded);

    // Still away at the next launch: the day shows each record once, and a second new record is kept too.
    auto second = fixture.makeStore();
    SessionSnapshot again = *second->load();
    EXPECT_EQ(roundsOf(again, "2024-05-08"), (std::vector<std::string>{"round 1", "round 7"}));
    again.workSessions.push_back(store_test::closedRound(8, "2024-05-08", local(berlin(), 2024, 5, 8, 17)));
    second->save(again);

    moveBack();
    const SessionSnapshot reloaded = *fixture.makeStore()->load();
    EXPECT_EQ(roundsOf(reloaded, "2024-05-08"),
              (std::vector<std::string>{"edited 05-08", "round 7", "round 8"}));
    EXPECT_EQ(roundsOf(reloaded, "2024-05-09"), std::vector<std::string>{"round 2"});

    // The next save folds the day into one file again.
    auto last = fixture.makeStore();
    SessionSnapshot folded = *last->load();
    last->save(folded);
    const SessionSnapshot final = *fixture.makeStore()->load();
    EXPECT_EQ(roundsOf(final, "2024-05-08"),
              (std::vector<std::string>{"edited 05-08", "round 7", "round 8"}));
    const kit::Json written = kit::parseJson(TemporaryFolder::read(fixture.folder / "session.json"));
    EXPECT_EQ(std::count_if(written["archiveReferences"].begin(), written["archiveReferences"].end(),
                            [](const kit::Json& reference) { return reference["dayKey"] == "2024-05-08"; }),
              1);
}

} // namespace
