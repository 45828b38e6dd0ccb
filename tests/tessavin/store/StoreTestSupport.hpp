/*
 * Supplies the store tests with a disk they can observe, a clock they can move, and small
 * ready-made records. StoreFixture ties these together: its store works on a real temporary
 * folder, but each call goes through RecordingFileSystem, which notes changes and can make chosen
 * reads fail. The store asks the fixture for the time through a callback, so assigning to clock
 * takes effect at once. The free functions build records with fixed durations and ids derived from
 * a number, leaving the remaining fields at their defaults.
 */
#pragma once

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace store_test {

using testing_support::TemporaryFolder;

/// The real file system, noting every call that could change the disk, and failing reads of chosen
/// paths the way an unreadable file would.
class RecordingFileSystem : public kit::LocalFileSystem {
  public:
    // Returns a copy made under the lock, so a test can examine it while other threads go on
    // recording.
    std::vector<std::string> changes() const
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }
    void clearChanges()
    {
        std::lock_guard lock(mutex_);
        changes_.clear();
    }
    // The given error number is passed on in the FileError thrown by read. The path must equal the
    // one the store asks for, since the lookup compares paths and does not consult the disk.
    void failReads(const std::filesystem::path& path, int error)
    {
        std::lock_guard lock(mutex_);
        failingReads_[path] = error;
    }
    // Lifts all failures at once; the recorded changes stay.
    void heal()
    {
        std::lock_guard lock(mutex_);
        failingReads_.clear();
    }

    std::string read(const std::filesystem::path& path) const override
    {
        {
            // The inner block ends the lock before the real read starts, so slow disk access does
            // not hold up other threads.
            std::lock_guard lock(mutex_);
            if (auto found = failingReads_.find(path); found != failingReads_.end()) {
                throw kit::FileError("read", path, found->second);
            }
        }
        return LocalFileSystem::read(path);
    }
    void createDirectories(const std::filesystem::path& folder) override
    {
        // Each override notes the call before carrying it out, so an operation that then throws is
        // listed as well. An entry therefore means attempted, not completed.
        note("createDirectories", folder);
        LocalFileSystem::createDirectories(folder);
    }
    void writeAtomically(const std::filesystem::path& path, std::string_view bytes) override
    {
        note("writeAtomically", path);
        LocalFileSystem::writeAtomically(path, bytes);
    }
    void writeNew(const std::filesystem::path& path, std::string_view bytes) override
    {
        note("writeNew", path);
        LocalFileSystem::writeNew(path, bytes);
    }
    void copy(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        // Copies and moves are listed under their destination only; the source does not appear.
        note("copy", to);
        LocalFileSystem::copy(from, to);
    }
    void move(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        note("move", to);
        LocalFileSystem::move(from, to);
    }
    void moveNew(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        note("moveNew", to);
        LocalFileSystem::moveNew(from, to);
    }
    void remove(const std::filesystem::path& path) override
    {
        note("remove", path);
        LocalFileSystem::remove(path);
    }

  private:
    void note(const char* operation, const std::filesystem::path& path)
    {
        std::lock_guard lock(mutex_);
        // An entry is the operation, a space and the path, for example "remove /tmp/a.json". Tests
        // that compare entries depend on this form.
        changes_.push_back(std::string(operation) + " " + path.string());
    }

    // Mutable because the const members changes and read must lock it too. It guards both
    // containers below.
    mutable std::mutex mutex_;
    std::vector<std::string> changes_;
    std::map<std::filesystem::path, int> failingReads_;
};

inline kit::Calendar berlin()
{
    return records_test::calendarIn("Europe/Berlin");
}

/// A store on "<folder>/session.json" with a fixed clock, the recording file system and Berlin's calendar.
struct StoreFixture {
    // Member order matters. The initialiser of store calls makeStore, which uses folder and
    // fileSystem, so they must be declared earlier. Destruction runs in reverse, so the store goes
    // before its folder.
    TemporaryFolder folder;
    std::shared_ptr<RecordingFileSystem> fileSystem = std::make_shared<RecordingFileSystem>();
    kit::Date clock = records_test::local(berlin(), 2024, 5, 10, 12);
    std::unique_ptr<tessavin::SessionStore> store = makeStore();

    // Can be called again for another store on the same file, file system and clock. The callback
    // holds the fixture's address, so the fixture must outlive such a store and must not be
    // relocated.
    std::unique_ptr<tessavin::SessionStore> makeStore()
    {
        return std::make_unique<tessavin::SessionStore>(
            folder / "session.json", [this] { return clock; }, fileSystem, berlin());
    }
    // An empty name yields the history folder itself rather than a path with a trailing separator.
    std::filesystem::path history(const std::string& name = {}) const
    {
        return name.empty() ? folder / "life-history" : folder / "life-history" / name;
    }
    std::vector<std::string> names(const std::filesystem::path& where) const
    {
        std::vector<std::string> found;
        // With an error code, opening a missing folder does not throw; the iterator equals the end
        // iterator and the result is an empty list.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(where, ignored)) {
            if (entry.is_regular_file()) {
                found.push_back(entry.path().filename().string());
            }
        }
        // Directory iteration has no specified order, so sorting is what lets tests compare whole
        // lists. Subfolders are neither listed nor entered.
        std::sort(found.begin(), found.end());
        return found;
    }
};

/// A closed round of a day, started at the given hour.
inline tessavin::WorkSessionRecord closedRound(std::uint64_t n, const std::string& dayKey,
                                               kit::Date startedAt)
{
    tessavin::WorkSessionRecord round;
    round.id = records_test::uuid(n);
    // Taken as given, not worked out from startedAt, so the caller must keep the two consistent.
    round.dayKey = dayKey;
    round.intention = "round " + std::to_string(n);
    round.startedAt = startedAt;
    // Work lasts 2400 seconds, or 40 minutes, matching workSeconds, and closing comes 10 minutes
    // later. A round started at 09:00 ends at 09:40 and closes at 09:50.
    round.endedAt = startedAt.addingTimeInterval(2400);
    round.closedAt = startedAt.addingTimeInterval(3000);
    round.workSeconds = 2400;
    return round;
}

inline tessavin::LifeEvent lifeEvent(std::uint64_t n, const std::string& dayKey, kit::Date date)
{
    tessavin::LifeEvent event;
    event.id = records_test::uuid(n);
    event.kind = tessavin::LifeEvent::Kind::exercise;
    event.title = "walk";
    event.date = date;
    // Independent of date, which allows a test to pair an event with a day of its choice.
    event.dayKey = dayKey;
    return event;
}

inline tessavin::WorldEvent worldEvent(const std::string& id, kit::Date date)
{
    tessavin::WorldEvent event;
    // Used unchanged as a string, unlike the other builders, which derive a UUID from a number.
    event.id = id;
    event.kind = tessavin::WorldEvent::Kind::restCompleted;
    event.date = date;
    return event;
}

inline tessavin::DailyTask task(std::uint64_t n, const std::string& title)
{
    tessavin::DailyTask task;
    task.id = records_test::uuid(n);
    task.title = title;
    return task;
}

/// A document of 2024-05-10 (day start 4 h) with a past round on 05-08 and 05-09 and one of today.
inline tessavin::SessionSnapshot documentWithHistory()
{
    const kit::Calendar calendar = berlin();
    // The same instant and calendar as StoreFixture's default clock, so for the fixture's store
    // this document belongs to today. The 09:00 rounds lie after the 4 h day start and thus fall
    // on the dates in their keys.
    tessavin::SessionSnapshot document(records_test::local(calendar, 2024, 5, 10, 12), calendar);
    document.workSessions = {
        closedRound(1, "2024-05-08", records_test::local(calendar, 2024, 5, 8, 9)),
        closedRound(2, "2024-05-09", records_test::local(calendar, 2024, 5, 9, 9)),
        closedRound(3, "2024-05-10", records_test::local(calendar, 2024, 5, 10, 9)),
    };
    return document;
}

} // namespace store_test
