/*
 * Checks how the collection ledger is saved, loaded and protected from loss, using real folders
 * and, for disk errors, a file system told to fail. A load ends in one of three kinds: read for a
 * good ledger, absent when a new one may be started, and future when the file must not be written
 * over. Damaged bytes count as absent only once a copy stands beside the ledger. Tests that check
 * a log message create the LogCapture before loading, since only lines logged while it lives are
 * caught.
 */
#include "CollectionFixtures.hpp"
#include "support/doubles/LogCapture.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/collection/CollectionLedgerStore.hpp"

#include <cerrno>
#include <fstream>
#include <sstream>

using namespace collection_test;
using Kind = CollectionLedgerStore::Loaded::Kind;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // The folder is made here because these tests place files before the store has saved anything.
    // The temporary stream closes at the end of its statement, so the bytes are written out before
    // a store loads them.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before being compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// The fraction is deliberate: copies are named by whole seconds rounded down, so .75 must still
// give 1790000000 and not 1790000001.
const kit::Date now = kit::Date::fromUnixTime(1790000000.75);

} // namespace

TEST(CollectionLedgerStore, SavesSortedAndReadsBack)
{
    const auto folder = freshFolder("save");
    CollectionLedgerStore store(folder, kit::LocalFileSystem::shared());
    EXPECT_EQ(store.load(now), CollectionLedgerStore::Loaded::none()) << "no file: absent";
    CollectionLedger ledger("2026-10-01");
    ledger.firstSeen["life.12"] = CollectionDay("2026-10-01");
    ledger.reached["someFutureMilestone"] = CollectionDay("2026-10-02");
    ledger.announced = {"firstFloat"};
    store.save(ledger);
    const std::string bytes = readFile(folder / "collection" / "ledger.json");
    EXPECT_EQ(bytes.find("onOrBefore"), std::string::npos);
    // Offsets stand in for key order. A missing "announced" would give npos, the largest value,
    // and fail the check too.
    EXPECT_LT(bytes.find("\"announced\""), bytes.find("\"firstSeen\"")) << "keys sorted";
    EXPECT_NE(bytes.find('\n'), std::string::npos) << "indented";
    EXPECT_EQ(store.load(now), CollectionLedgerStore::Loaded::read(ledger)) << "unknown reached key kept";
}

TEST(CollectionLedgerStore, NewerSchemaIsLeftAlone)
{
    const auto folder = freshFolder("future");
    const auto file = folder / "collection" / "ledger.json";
    // Only the version is present, so the load has to settle on future from that number alone,
    // without the other members. The byte and name checks then show that it neither rewrote the
    // file nor made a copy.
    writeFile(file, R"({"schemaVersion": 2})");
    CollectionLedgerStore store(folder, kit::LocalFileSystem::shared());
    EXPECT_EQ(store.load(now).kind, Kind::future);
    EXPECT_EQ(readFile(file), R"({"schemaVersion": 2})");
    EXPECT_EQ(namesIn(folder / "collection"), std::vector<std::string>{"ledger.json"});
}

TEST(CollectionLedgerStore, DamagedFilesAreCopiedAsideOnce)
{
    const std::vector<std::string> damaged{
        R"({"schemaVersion":1,"startedDayKey":"2026-10-01","firstSeen":{},"reached":{}})", // no announced
        "",
        R"({"schemaVersion":"1"})",
        R"({"schemaVersion":0})",
        "not json",
    };
    // Each pass reuses the folder name, and freshFolder() empties it, so copies from the row
    // before cannot be counted. The second load finds a copy of the same name with the same bytes
    // and adds no other.
    for (const std::string& bytes : damaged) {
        const auto folder = freshFolder("damaged");
        const auto file = folder / "collection" / "ledger.json";
        writeFile(file, bytes);
        CollectionLedgerStore store(folder, kit::LocalFileSystem::shared());
        EXPECT_EQ(store.load(now).kind, Kind::absent) << bytes;
        EXPECT_EQ(store.load(now).kind, Kind::absent) << bytes;
        EXPECT_EQ(namesIn(folder / "collection"),
                  (std::vector<std::string>{"ledger.json", "ledger.unreadable-1790000000.json"}))
            << "two loads within a second keep one copy: " << bytes;
        EXPECT_EQ(readFile(folder / "collection" / "ledger.unreadable-1790000000.json"), bytes);
        EXPECT_EQ(readFile(file), bytes) << "the ledger itself is never touched by loading";
    }
}

// A damaged ledger copied aside is logged with what was wrong with it.
TEST(CollectionLedgerStore, ADamagedLedgerIsLoggedWithTheReason)
{
    struct Row {
        const char* bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"not json", "syntax error"},
        {"", "syntax error"},
        {R"({"schemaVersion":"1"})", "schemaVersion"},
        {R"({"schemaVersion":0})", "schemaVersion 0"},
        {R"({"schemaVersion":1,"startedDayKey":"2026-10-01","firstSeen":{},"reached":{}})", "announced"},
    };
    for (const Row& row : rows) {
        const auto folder = freshFolder("reason");
        writeFile(folder / "collection" / "ledger.json", row.bytes);
        // Made anew for each row, so its lines belong to this load alone and the count of one
        // below holds.
        const kit::LogCapture log;
        CollectionLedgerStore store(folder, kit::LocalFileSystem::shared());
        EXPECT_EQ(store.load(now).kind, Kind::absent) << row.bytes;
        const auto lines = log.matching("damaged ledger copied to");
        // Has to be an ASSERT: front() on an empty vector would be undefined behaviour if nothing
        // was logged.
        ASSERT_EQ(lines.size(), 1u) << row.bytes;
        EXPECT_NE(lines.front().message.find(row.reason), std::string::npos)
            << row.bytes << ": " << lines.front().message;
    }
}

TEST(CollectionLedgerStore, ATakenCopyNameWithOtherBytesGetsACounter)
{
    const auto folder = freshFolder("taken");
    writeFile(folder / "collection" / "ledger.json", "damaged");
    // Takes the name this load would choose for its copy, with different bytes. The older copy
    // must survive, so the new one moves to the next free name, whose counter starts at 2.
    writeFile(folder / "collection" / "ledger.unreadable-1790000000.json", "an older copy");
    CollectionLedgerStore store(folder, kit::LocalFileSystem::shared());
    EXPECT_EQ(store.load(now).kind, Kind::absent);
    EXPECT_EQ(readFile(folder / "collection" / "ledger.unreadable-1790000000.json"), "an older copy");
    EXPECT_EQ(readFile(folder / "collection" / "ledger.unreadable-1790000000-2.json"), "damaged");
}

TEST(CollectionLedgerStore, NoCopyNoWrites)
{
    // Were this `absent`, the next save would replace the only copy of the damaged ledger.
    const auto folder = freshFolder("nocopy");
    writeFile(folder / "collection" / "ledger.json", "damaged");
    auto files = std::make_shared<kit::FaultyFileSystem>();
    // Reading still works, so the store sees the damage; it is the copy aside that runs out of
    // space.
    files->fail(kit::FaultyFileSystem::Operation::writeTemporary, ENOSPC);
    kit::LogCapture log;
    CollectionLedgerStore store(folder, files);
    EXPECT_EQ(store.load(now).kind, Kind::future);
    EXPECT_FALSE(log.matching("could not be copied").empty());
}

TEST(CollectionLedgerStore, AnUnreadableFileIsNotAbsent)
{
    // Were this `absent`, the next save would write a fresh ledger over every first-seen day.
    const auto folder = freshFolder("eio");
    // This text lacks members such as announced, so a load that did get the bytes would treat it
    // as damaged and copy it. The future kind and the single name at the end show that the failed
    // read was not taken for damage.
    writeFile(folder / "collection" / "ledger.json", R"({"schemaVersion":1})");
    for (int error : {EACCES, EIO}) {
        auto files = std::make_shared<kit::FaultyFileSystem>();
        files->fail(kit::FaultyFileSystem::Operation::read, error);
        kit::LogCapture log;
        CollectionLedgerStore store(folder, files);
        EXPECT_EQ(store.load(now).kind, Kind::future) << error;
        EXPECT_FALSE(log.matching("cannot be read").empty());
    }
    EXPECT_EQ(namesIn(folder / "collection"), std::vector<std::string>{"ledger.json"});
}

TEST(CollectionLedgerStore, SaveFailuresAreThrownAndLeaveTheOldFile)
{
    const auto folder = freshFolder("savefail");
    auto files = std::make_shared<kit::FaultyFileSystem>();
    CollectionLedgerStore store(folder, files);
    // Saved before any fault is set, so there is an old ledger whose bytes the failed save can be
    // compared with.
    store.save(CollectionLedger("2026-10-01"));
    const std::string before = readFile(store.url());
    // Fails the step that puts the new file in place, so the second ledger never replaces the
    // first.
    files->fail(kit::FaultyFileSystem::Operation::publish, EIO);
    EXPECT_THROW(store.save(CollectionLedger("2026-10-09")), kit::FileError);
    EXPECT_EQ(readFile(store.url()), before);
    // An error while making the folder must reach the caller as the same exception type as one
    // while publishing.
    files->fail(kit::FaultyFileSystem::Operation::createDirectories, EACCES);
    EXPECT_THROW(store.save(CollectionLedger("2026-10-09")), kit::FileError);
}
