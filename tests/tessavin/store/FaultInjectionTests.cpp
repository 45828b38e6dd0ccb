#include "support/doubles/FaultyFileSystem.hpp"
#include "kit/foundation/FileError.hpp"
#include "tessavin/store/RecordFileSupport.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <set>

// Many saves over the real store on a disk that fails at random, mostly after the effect: renames that
// land and then report EIO, read-backs that fail as well, reads of the primary that fail for a moment
// (at a save, and at a relaunch).
// The window keeps its record and saves again at the next change, as the application does; a relaunch
// now and then reads the record afresh. No save may take the store's own bytes for another writer's,
// and no sentence the window held may be missing from the record at the end.

namespace {

using Operation = kit::FaultyFileSystem::Operation;
using records_test::local;
using store_test::berlin;
using store_test::StoreFixture;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;
using tessavin::SessionStoreError;
namespace fs = std::filesystem;

struct Figures {
    int saves = 0;
    int reportedFailures = 0;
    int plannedFaults = 0;
    int conflicts = 0;
    int blocked = 0;
    int relaunches = 0;
    int lostAtRelaunch = 0;
};

// Plans one fault for the next save: the kind drawn at random, most of them after the effect.
void planFault(kit::FaultyFileSystem& disk, std::mt19937& random, const fs::path& folder)
{
    const fs::path primary = folder / "session.json";
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int readBackError = pick(2) == 0 ? EIO : EMFILE;
    const int readBackFailures = readBackError == EIO ? 4 : 1;
    switch (pick(8)) {
    case 0: // the primary's rename lands, then EIO; the read-back sees it
        disk.failAt(Operation::syncFolder, primary, EIO);
        break;
    case 1: // the primary's rename lands, then EIO, and the read-back fails too
        disk.failAt(Operation::syncFolder, primary, EIO);
        disk.failAfter(Operation::syncFolder, Operation::read, readBackError, readBackFailures);
        break;
    case 2: // the primary's rename does not land, and the read-back fails
        disk.failAt(Operation::publish, primary, EIO);
        disk.failAfter(Operation::publish, Operation::read, readBackError, readBackFailures);
        break;
    case 3: // backup 1 lands, then EIO, read-back failing or not
        disk.failAt(Operation::syncFolder, folder / "session.backup-1.json", EIO);
        if (pick(2) == 0) {
            disk.failAfter(Operation::syncFolder, Operation::read, readBackError, readBackFailures);
        }
        break;
    case 4: // whatever file the save writes first (a day file, a backup) lands, then EIO, unseen
        disk.fail(Operation::syncFolder, EIO);
        disk.failAfter(Operation::syncFolder, Operation::read, readBackError, readBackFailures);
        break;
    case 5: // the primary cannot be read for a moment
        disk.failAt(Operation::read, primary, pick(2) == 0 ? EIO : EINTR, 1 + pick(3));
        break;
    case 6: // the temporary file cannot be written at all
        disk.failAt(Operation::writeTemporary, primary, ENOSPC);
        break;
    default: // the folder cannot be opened for its fsync
        disk.failAt(Operation::syncFolder, primary, EMFILE);
        break;
    }
}

std::set<std::string> sentencesIn(const SessionSnapshot& document)
{
    std::set<std::string> found;
    for (const auto& round : document.workSessions) {
        found.insert(round.intention);
    }
    return found;
}

int missingFrom(const std::set<std::string>& expected, const SessionSnapshot& document)
{
    const std::set<std::string> found = sentencesIn(document);
    int missing = 0;
    for (const std::string& sentence : expected) {
        missing += found.contains(sentence) ? 0 : 1;
    }
    return missing;
}

TEST(StoreFaultInjection, SavesOnAFailingDiskMakeNoConflictAndLoseNoSentence)
{
    constexpr int saves = 240;
    constexpr int savesPerDay = 30;
    constexpr int savesPerLaunch = 40;
    StoreFixture fixture;
    auto disk = std::make_shared<kit::FaultyFileSystem>();
    const fs::path primary = fixture.folder / "session.json";
    kit::Date now = local(berlin(), 2024, 5, 1, 9);
    const auto makeStore = [&] {
        return std::make_unique<SessionStore>(
            primary, [&] { return now; }, disk, berlin());
    };
    auto store = makeStore();
    std::mt19937 random(4747);
    Figures figures;

    SessionSnapshot document(now, berlin());
    std::set<std::string> sentences;
    std::set<std::string> saved; // sentences of the last save that reported success
    for (int i = 0; i < saves; ++i) {
        // A new sentence; every few dozen saves a new day begins, so past days go to history files.
        now = now.addingTimeInterval(i % savesPerDay == 0 && i > 0 ? 86400 - 29 * 600 : 600);
        const std::string dayKey = document.dayKeyFor(now, berlin());
        document.dayKey = dayKey;
        document.lastUpdated = now;
        auto round = store_test::closedRound(static_cast<std::uint64_t>(i + 1), dayKey, now);
        round.intention = "sentence " + std::to_string(i);
        document.workSessions.push_back(round);
        sentences.insert(round.intention);

        disk->heal();
        if (std::uniform_int_distribution<int>(0, 9)(random) < 6) {
            planFault(*disk, random, fixture.folder.path());
            ++figures.plannedFaults;
        }
        ++figures.saves;
        try {
            store->save(document);
            saved = sentences;
        } catch (const SessionStoreError& error) {
            ++figures.reportedFailures;
            figures.conflicts += error.kind() == SessionStoreError::Kind::primaryChanged ? 1 : 0;
        } catch (const std::exception&) {
            ++figures.reportedFailures;
        }
        figures.blocked += store->isWriteBlocked() ? 1 : 0;

        if ((i + 1) % savesPerLaunch == 0) {
            // A relaunch, whose first read of the primary fails for a moment: the record on disk holds
            // at least what the last successful save held.
            disk->heal();
            disk->failAt(Operation::read, primary, EIO, std::uniform_int_distribution<int>(1, 3)(random));
            store = makeStore();
            const std::optional<SessionSnapshot> loaded = store->load();
            ASSERT_TRUE(loaded);
            ++figures.relaunches;
            figures.lostAtRelaunch += missingFrom(saved, *loaded);
        }
    }

    disk->heal();
    store->save(document);
    const std::optional<SessionSnapshot> final = makeStore()->load();
    ASSERT_TRUE(final);
    const int lost = missingFrom(sentences, *final);
    const std::size_t conflictCopies = record_files::copies(fixture, ".conflict-").size();

    std::cout << "[ figures  ] saves " << figures.saves << ", faults planned " << figures.plannedFaults
              << ", saves reported failed " << figures.reportedFailures << ", conflicts " << figures.conflicts
              << ", conflict copies " << conflictCopies << ", saves on a blocked store " << figures.blocked
              << ", relaunches " << figures.relaunches << ", sentences lost at relaunch "
              << figures.lostAtRelaunch << ", sentences lost at the end " << lost << " of "
              << sentences.size() << "\n";
    EXPECT_EQ(figures.conflicts, 0);
    EXPECT_EQ(conflictCopies, 0u);
    EXPECT_EQ(figures.blocked, 0);
    EXPECT_EQ(figures.lostAtRelaunch, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(figures.reportedFailures, 0); // the faults did reach the store
}

} // namespace
