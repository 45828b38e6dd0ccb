/*
 * Drives the collection controller against real files in a temporary folder and checks when its
 * ledger is built, merged, written or left alone. A refresh takes the day's record, the sea,
 * whether the record is read-only, the wall-clock date and an uptime in seconds; it updates the
 * model and saves the ledger if it may. Separate ticks show and remove announcements. Dates decide
 * which day is recorded and uptime decides waiting, so the tests move the two apart. The rest
 * covers preview paths, library labels and the frozen sample.
 */
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "tessavin/collection/CollectionLedgerStore.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/l10n/L10n.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace velmora;
using tessavin::CollectionDay;
using tessavin::CollectionLedger;
using tessavin::JourneyMilestone;

namespace {

const kit::Calendar berlin(kit::TimeZone::named("Europe/Berlin").value());

class CollectionControllerTest : public ::testing::Test {
  protected:
    // A folder of this test's own: named after the test alone, two runs side by side (the suite twice at
    // once, another checkout's) emptied each other's between a write and its read.
    void SetUp() override { std::filesystem::create_directories(folder_ / "resources" / "Keepsakes"); }

    // Each call builds a new controller over the same folder, so two of them share one ledger file
    // as two running instances would. Without a file system it uses the real one; a faulty one can
    // be passed in to make operations fail. The sample functions work only with acceptance set.
    std::unique_ptr<CollectionController> controller(std::shared_ptr<kit::FileSystem> files = nullptr,
                                                     bool acceptance = false) const
    {
        return std::make_unique<CollectionController>(CollectionController::Services{
            folder_, files ? files : kit::LocalFileSystem::shared(), kit::Resources({folder_ / "resources"}),
            berlin, [] { return std::string("en"); }, [acceptance] { return acceptance; }});
    }

    /// A record of `today` with `rounds` finished rounds on that day.
    static tessavin::SessionSnapshot record(const std::string& today, int rounds, kit::Date end)
    {
        // Round i ends i seconds before the given time and starts 1,500 s before that. Ids depend
        // on i alone, so a record with two rounds contains the same first round as a record with
        // one, and repeated calls describe the same work.
        tessavin::SessionSnapshot snapshot;
        snapshot.dayKey = today;
        for (int i = 0; i < rounds; ++i) {
            tessavin::WorkSessionRecord round;
            round.id = kit::UUID::fromRandomWords(static_cast<std::uint64_t>(i) + 1, 9);
            round.dayKey = today;
            round.startedAt = end.addingTimeInterval(-1500 - i);
            round.endedAt = end.addingTimeInterval(-i);
            round.completedAt = round.endedAt;
            round.workSeconds = 1500;
            snapshot.workSessions.push_back(round);
        }
        return snapshot;
    }

    // Reads the file afresh on each call, and gives an empty string if there is none.
    std::string ledgerBytes() const
    {
        std::ifstream file(folder_ / "collection" / "ledger.json", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // Declared before the path, which is initialised from it.
    testing_support::TemporaryFolder scratch_;
    std::filesystem::path folder_ = scratch_.path();
    tessavin::WorldEcosystemState sea_;
};

const kit::Date oct10 = kit::Date::fromUnixTime(1791626400); // 2026-10-10 12:00 Berlin

} // namespace

TEST_F(CollectionControllerTest, FirstRefreshBuildsAndWritesTheLedger)
{
    auto collection = controller();
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 100);
    ASSERT_TRUE(collection->ledger());
    EXPECT_TRUE(collection->collection.get().floats);
    EXPECT_NE(ledgerBytes().find("firstFloat"), std::string::npos);

    auto readOnly = controller();
    // Removes what the first controller wrote, so a ledger file found later must come from the
    // second one.
    std::filesystem::remove_all(folder_ / "collection");
    readOnly->refresh(record("2026-10-10", 1, oct10), sea_, true, oct10, 100);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "collection" / "ledger.json"));
    EXPECT_TRUE(readOnly->hasUnsavedLedger());
    // The record has not changed since the last refresh. The write happens because the ledger was
    // still marked as unsaved.
    readOnly->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 101);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "collection" / "ledger.json")) << "written once writable";
}

TEST_F(CollectionControllerTest, AHeldLedgerMergesWithWhatTheOtherInstanceWrote)
{
    // This instance holds its ledger while the record is read-only; the other one writes meanwhile.
    auto held = controller();
    held->refresh(record("2026-10-10", 1, oct10), sea_, true, oct10, 100);
    // This ledger differs in each part that is merged: an earlier start, a life and a milestone
    // the held ledger lacks, and an earlier day for the milestone both have.
    CollectionLedger other("2026-10-01");
    other.firstSeen["life.7"] = CollectionDay("2026-10-03");
    other.reached["firstFloat"] = CollectionDay("2026-10-02");
    other.reached["firstReturn"] = CollectionDay("2026-10-04");
    other.announced = {"firstFloat", "firstReturn"};
    tessavin::CollectionLedgerStore(folder_, kit::LocalFileSystem::shared()).save(other);

    held->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 101);
    // Loads through a new store, so the checks see the file and not the held controller's memory.
    const auto onDisk = tessavin::CollectionLedgerStore(folder_, kit::LocalFileSystem::shared()).load(oct10);
    ASSERT_TRUE(onDisk.ledger);
    EXPECT_EQ(onDisk.ledger->startedDayKey, "2026-10-01") << "the earlier start stays";
    EXPECT_EQ(onDisk.ledger->firstSeen.at("life.7"), CollectionDay("2026-10-03"));
    // The held ledger reached this on 10 October and the file says 2 October, so saving the held
    // copy unmerged would lose the earlier day.
    EXPECT_EQ(onDisk.ledger->reached.at("firstFloat"), CollectionDay("2026-10-02")) << "the file's day wins";
    EXPECT_EQ(onDisk.ledger->announced, (std::vector<std::string>{"firstFloat", "firstReturn"}));
    // Nothing the other instance announced is toasted again.
    held->tickAnnouncements(true, false, oct10, 200);
    // Three seconds of quiet are more than the 2.5 s an announcement waits, so a due one would
    // have appeared by now.
    held->tickAnnouncements(true, false, oct10, 203);
    EXPECT_TRUE(held->announcement.get().empty());

    // A file that turned newer stops all writing.
    std::ofstream(folder_ / "collection" / "ledger.json") << R"({"schemaVersion":2})";
    // A new settlement and a second round give the controller something to record. With nothing
    // new, an unchanged file would not show that writing has stopped.
    tessavin::WorldSettlement arrival;
    arrival.assetNumber = 5;
    sea_.settlements.push_back(arrival);
    held->refresh(record("2026-10-10", 2, oct10), sea_, false, oct10, 300);
    EXPECT_FALSE(held->isLedgerWritable());
    EXPECT_EQ(ledgerBytes(), R"({"schemaVersion":2})");
}

TEST_F(CollectionControllerTest, AFailedSaveIsRetriedAndLoggedOnce)
{
    auto files = std::make_shared<kit::FaultyFileSystem>();
    // The first three publishes fail, one for each of the refreshes at 100, 101 and 102, and the
    // fourth succeeds at 103.
    files->fail(kit::FaultyFileSystem::Operation::publish, EIO, 3);
    kit::LogCapture log;
    auto collection = controller(files);
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 100);
    EXPECT_TRUE(collection->hasUnsavedLedger()) << "a failed write stays due";
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 101);
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 102);
    // Three failures in a row leave one log entry, so a lasting fault does not fill the log.
    EXPECT_EQ(log.matching("collection ledger not saved").size(), 1u);
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 103);
    EXPECT_FALSE(collection->hasUnsavedLedger());
    EXPECT_NE(ledgerBytes().find("firstFloat"), std::string::npos)
        << "the unchanged ledger was written on retry";
}

TEST_F(CollectionControllerTest, AnUnreadableLedgerIsNeverOverwritten)
{
    std::filesystem::create_directories(folder_ / "collection");
    // The extra key makes a rewrite visible, since a ledger saved over it would change these
    // bytes.
    std::ofstream(folder_ / "collection" / "ledger.json") << R"({"schemaVersion":1,"kept":true})";
    auto files = std::make_shared<kit::FaultyFileSystem>();
    // An I/O error is not the same as a missing file. A missing ledger is built and written, but
    // one that exists and can't be read may hold data, so the controller must not replace it.
    files->fail(kit::FaultyFileSystem::Operation::read, EIO, -1);
    auto collection = controller(files);
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 100);
    EXPECT_FALSE(collection->isLedgerWritable());
    EXPECT_EQ(ledgerBytes(), R"({"schemaVersion":1,"kept":true})");
}

TEST_F(CollectionControllerTest, AnnouncementsRunOnUptimeNotTheWallClock)
{
    auto collection = controller();
    // Begins the ledger on a day without rounds, so that the milestone is reached afterwards.
    collection->refresh(record("2026-10-10", 0, oct10), sea_, false, oct10, 100);
    // A round finished today reaches firstFloat after the ledger began: it is due.
    collection->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 101);
    // Quiet begins at 110 and is broken at 111, so the wait starts again at 112. At 114.4 only 2.4
    // s have passed; counted from 110, the toast would already have been due at 112.5.
    collection->tickAnnouncements(true, false, oct10, 110);
    collection->tickAnnouncements(false, false, oct10, 111);
    collection->tickAnnouncements(true, false, oct10, 112);
    collection->tickAnnouncements(true, false, oct10, 114.4);
    EXPECT_TRUE(collection->announcement.get().empty()) << "a busy tick restarts the quiet wait";
    // The wall clock is set back an hour; the toast still appears and leaves by uptime.
    const kit::Date setBack = oct10.addingTimeInterval(-3600);
    // 2.5 s of quiet since 112 is enough, although the wall clock has gone back.
    collection->tickAnnouncements(true, false, setBack, 114.5);
    EXPECT_EQ(collection->announcement.get(), std::vector<JourneyMilestone>{JourneyMilestone::firstFloat});
    // The milestone is noted as announced when its toast appears, not when it leaves.
    EXPECT_EQ(collection->ledger()->announced, std::vector<std::string>{"firstFloat"});
    // A busy tick holds back a new toast but does not remove one on show. This one appeared at
    // 114.5, so it stays at 125.4 and goes at 125.5.
    collection->tickAnnouncements(false, false, setBack, 125.4);
    EXPECT_FALSE(collection->announcement.get().empty());
    collection->tickAnnouncements(false, false, setBack.addingTimeInterval(-7200), 125.5);
    EXPECT_TRUE(collection->announcement.get().empty()) << "gone 11 s of uptime later";
}

TEST_F(CollectionControllerTest, TheIndexIsCheckedEveryFourSecondsOfUptime)
{
    auto collection = controller();
    // This refresh looks for the index before the file exists and so starts the four seconds.
    collection->refresh(record("2026-10-10", 0, oct10), sea_, false, oct10, 100);
    std::filesystem::create_directories(folder_ / "keepsakes");
    std::ofstream(folder_ / "keepsakes" / "index.json")
        << R"({"schemaVersion":1,"records":[{"id":"0d6f2c1e-95a4-4b8e-9d0c-3f8a1b2c4d5e","dayKey":"2026-10-10",)"
           R"("createdAt":"2026-10-10T08:00:00Z","state":"ready"}]})";
    // The wall clock leaps a day ahead: that is no reason to look again.
    collection->refresh(record("2026-10-10", 0, oct10), sea_, false, oct10.addingTimeInterval(86400), 104);
    // Exactly 4 s after the first look is still too early; 4.5 s is late enough.
    EXPECT_TRUE(collection->keepsakes().empty());
    collection->refresh(record("2026-10-10", 0, oct10), sea_, false, oct10, 104.5);
    EXPECT_EQ(collection->keepsakes().size(), 1u);
    // The record is the same as before, so the model is rebuilt only because the index file has
    // changed.
    EXPECT_EQ(collection->collection.get().keepsakes.size(), 1u) << "the stamp is part of the signature";
}

TEST_F(CollectionControllerTest, PreviewSourcesTakePlainNamesAndLibraryItemsOnly)
{
    // Sets up one complete item, one without an English label and, below, a model file that the
    // library does not list.
    std::ofstream(folder_ / "resources" / "Keepsakes" / "library.json")
        << R"({"items":[{"id":"shell","label":{"zh":"贝壳","en":"Shell"}},{"id":"lamp","label":{"zh":"灯"}}]})";
    std::ofstream(folder_ / "resources" / "Keepsakes" / "shell.glb") << "glb";
    std::ofstream(folder_ / "resources" / "Keepsakes" / "stray.glb") << "glb";
    auto collection = controller();
    tessavin::CollectionKeepsake keepsake;
    keepsake.state = tessavin::CollectionKeepsake::State::from("ready");
    keepsake.modelFile = "model.glb";
    EXPECT_EQ(collection->previewSource(keepsake),
              CollectionPreviewSource::keepsake(folder_ / "keepsakes" / "model.glb"));
    // These names are empty, point to a folder, or hold a separator or a zero byte, so joining
    // them to the keepsakes path would not give a plain file in it. The last needs its length
    // spelled out, because a string built from the literal alone would end at the zero.
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "a/b.glb", "../x.glb", std::string("a\0b", 3)}) {
        keepsake.modelFile = bad;
        EXPECT_EQ(collection->previewSource(keepsake), std::nullopt) << bad;
    }
    // With no model file of its own, the keepsake can be shown only through its library item.
    keepsake.modelFile.reset();
    keepsake.libraryID = "shell";
    EXPECT_EQ(collection->previewSource(keepsake), std::nullopt) << "library models only in the sample";
    collection->showsSample = true;
    EXPECT_EQ(collection->previewSource(keepsake),
              CollectionPreviewSource::keepsake(folder_ / "resources" / "Keepsakes" / "shell.glb"));
    keepsake.libraryID = "stray";
    EXPECT_EQ(collection->previewSource(keepsake), std::nullopt) << "a file that is no library item";
    keepsake.libraryID = "../resources/Keepsakes/shell";
    EXPECT_EQ(collection->previewSource(keepsake), std::nullopt);
    // The library id is valid again, so the state alone causes the refusal.
    keepsake.state = tessavin::CollectionKeepsake::State::from("pending");
    keepsake.libraryID = "shell";
    EXPECT_EQ(collection->previewSource(keepsake), std::nullopt);

    EXPECT_EQ(collection->libraryLabel("shell"), "Shell");
    EXPECT_EQ(collection->libraryLabel("lamp"), std::nullopt) << "an item without en has no label";
    EXPECT_EQ(collection->libraryLabel(""), std::nullopt);
    EXPECT_EQ(collection->libraryLabel(std::nullopt), std::nullopt);
    // An entry that is not an object is skipped, and the parse still returns.
    EXPECT_TRUE(CollectionController::parseLibraryLabels(R"({"items":[1]})").empty());
}

TEST(CollectionPreviewSource, Keys)
{
    EXPECT_EQ(CollectionPreviewSource::catalog(7).key(), "catalog-7");
    // The key resolves the "..", so both spellings give one key, but equality compares the sources
    // as given. Equal keys therefore do not mean equal sources.
    const auto a = CollectionPreviewSource::keepsake("/a/b/../c.glb");
    const auto b = CollectionPreviewSource::keepsake("/a/c.glb");
    EXPECT_EQ(a.key(), "/a/c.glb");
    EXPECT_EQ(a.key(), b.key());
    EXPECT_NE(a, b);
}

TEST_F(CollectionControllerTest, TheSyntheticSampleFor9March2025)
{
    // Without acceptance both sample calls must do nothing.
    auto outside = controller();
    outside->showSyntheticSample("2025-03-09", berlin, oct10);
    outside->showSampleAnnouncement({JourneyMilestone::firstFloat}, 30, 100);
    EXPECT_FALSE(outside->showsSample.get());
    EXPECT_TRUE(outside->announcement.get().empty());

    auto sample = controller(nullptr, true);
    sample->showSyntheticSample("2025-03-09", berlin, oct10);
    ASSERT_TRUE(sample->showsSample.get());
    const auto& model = sample->collection.get();
    ASSERT_EQ(model.lives.size(), 9u);
    // The sample's days are counted back from the given one. February 2025 has 28 days, so 25
    // February is 12 days before 9 March and 28 February is 9 days before.
    EXPECT_EQ(model.lives[0].day, CollectionDay("2025-03-09"));
    EXPECT_EQ(model.lives[1].day, CollectionDay("2025-03-07"));
    EXPECT_EQ(model.lives[8].day, CollectionDay("2025-02-25", true)) << "founding lives are on-or-before";
    EXPECT_EQ(model.visitors[1].day, CollectionDay("2025-02-28"));
    EXPECT_EQ(model.floats, (tessavin::CollectionFloats{9, "2025-02-25", "2025-03-09"}));
    ASSERT_EQ(model.keepsakes.size(), 3u);
    // The expected text goes through the same lookup as the sample's, so the check does not depend
    // on the language in use.
    EXPECT_EQ(model.keepsakes[0].keepsake->sentence, L10n::text("整理书桌"));
    EXPECT_EQ(model.keepsakes[1].keepsake->sentence, L10n::text("写完方案的第一部分"));
    EXPECT_EQ(model.keepsakes[2].keepsake->sentence, L10n::text("散步二十分钟"));
    EXPECT_EQ(model.keepsakes[2].day, CollectionDay("2025-03-08"));
    EXPECT_EQ(model.journey[0].id, "journey.firstKeepsake");
    EXPECT_EQ(model.journey[5].day, CollectionDay("2025-02-27"));

    // The sample is frozen: refresh leaves it alone and writes no ledger.
    sample->refresh(record("2026-10-10", 1, oct10), sea_, false, oct10, 100);
    EXPECT_EQ(sample->collection.get().lives.size(), 9u);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "collection"));

    // The sample toast stays its 30 seconds of uptime, pending or not.
    sample->showSampleAnnouncement({JourneyMilestone::tenDays}, 30, 100);
    // Shown at 100 for 30 s, the toast is still there at 129.9 and gone at exactly 130. The given
    // duration applies here, not the 11 s of an ordinary announcement.
    sample->tickAnnouncements(true, false, oct10, 129.9);
    EXPECT_EQ(sample->announcement.get(), std::vector<JourneyMilestone>{JourneyMilestone::tenDays});
    sample->tickAnnouncements(true, false, oct10, 130);
    EXPECT_TRUE(sample->announcement.get().empty());
}
