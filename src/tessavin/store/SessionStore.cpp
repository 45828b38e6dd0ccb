/*
 * Derives the name and place of the files that surround a session record, decides whether this
 * store may write, lists daily snapshots, keeps copies of bytes and clears out old temporary
 * files. Paths start from the primary's: backups, preserved copies and conflict copies sit beside
 * it under its stem, while snapshots and history have folders of their own there. Claiming the
 * writer lock settles isReadOnly_, which save and restore answer with an error but the preserve
 * methods with a silent return. Listing, pruning and archive lookup all rest on the strict name
 * checks, so loosening one changes which files are read or deleted.
 */
#include "tessavin/store/SessionStore.hpp"

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Iso8601.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Sha256.hpp"
#include "kit/foundation/SteadyRead.hpp"
#include "tessavin/records/RecordJson.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/Stamped.hpp"
#include "tessavin/store/TextTemplate.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <unistd.h>

namespace tessavin {

namespace {

// Compares with the ASCII range directly, so the result does not depend on the locale and a
// negative char is simply not a digit.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "yyyy-mm-dd.json", ASCII digits only.
bool isSnapshotName(std::string_view name)
{
    // Ten characters of day plus five of ".json" make 15. The length is tested first, so the cut
    // of ten characters is full length.
    return name.size() == 15 && name.ends_with(".json") && SessionStore::isDayKey(name.substr(0, 10));
}

// The "lastUpdated" of record bytes, read as the load's partial view does; none when absent or unreadable.
std::optional<kit::Date> stampDate(std::string_view bytes)
{
    // Malformed JSON, a missing field and a value of the wrong type all end as no date.
    // contentDate then falls back to the file's modification time, while a snapshot listing leaves
    // the entry undated.
    try {
        const kit::Json json = recordJson::parse(bytes);
        return kit::JsonReader(json).required<kit::Date>("lastUpdated");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// When this process began, as seconds since 1970 (taken while the program's statics are set up). A
// temporary file older than that cannot belong to a write this process has under way.
const double processStartTime =
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

bool isDecimal(std::string_view text)
{
    // The empty case needs its own test, because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// "." + target + ".tmp-<pid>-<counter>", the name the atomic writer gives its temporary file; the
// target name and the writer's process id, when the name has that form.
std::optional<std::pair<std::string_view, std::string_view>> temporaryParts(std::string_view name)
{
    // The last marker counts, so a target that contains ".tmp-" itself stays whole. A marker at 0
    // or 1 would leave no target name after the leading dot. For ".a.json.tmp-12-3" the marker is
    // at 7, the target is "a.json" and the process id "12".
    const std::size_t marker = name.rfind(".tmp-");
    if (!name.starts_with('.') || marker == std::string_view::npos || marker < 2) {
        return std::nullopt;
    }
    const std::string_view tail = name.substr(marker + 5);
    const std::size_t dash = tail.find('-');
    // The tail is split at its first dash, so a further dash lands in the counter and fails the
    // digit test.
    if (dash == std::string_view::npos || !isDecimal(tail.substr(0, dash)) ||
        !isDecimal(tail.substr(dash + 1))) {
        return std::nullopt;
    }
    // Both views point into the caller's name and are valid only while that string lives.
    return std::pair{name.substr(1, marker - 1), tail.substr(0, dash)};
}

} // namespace

// A null file system, an empty clock or an absent calendar is replaced by the local disk, the
// system clock and the current time zone. The body reads nothing; save runs the load itself if the
// existing file has not been checked yet.
SessionStore::SessionStore(std::filesystem::path url, Clock now, std::shared_ptr<kit::FileSystem> fileSystem,
                           std::optional<kit::Calendar> calendar)
    : url_(std::move(url)), fileSystem_(fileSystem ? std::move(fileSystem) : kit::LocalFileSystem::shared()),
      now_(now ? std::move(now) : Clock([] { return kit::SystemWallClock::shared().now(); })),
      calendar_(calendar ? std::move(*calendar) : kit::Calendar(kit::TimeZone::current()))
{
}

// Ages are in seconds. Backup 2 is due once its content is 3600 seconds old, so at 3599 it stays.
// rotateDayTier uses the value for backup 3, and twice that value when it has no old enough
// snapshot to copy.
double SessionStore::backupTierAge(int index)
{
    switch (index) {
    case 1:
        return 0;
    case 2:
        return 3600;
    case 3:
        return 86400;
    default:
        return 0;
    }
}

std::filesystem::path SessionStore::defaultURL(const VelmoraInstance& instance)
{
    return instance.dataURL;
}

// Writer lock ------------------------------------------------------------------------------------------

bool SessionStore::claimWriterLock()
{
    // A repeated call while the lock is held takes nothing new; it only confirms that the store
    // may write.
    if (writerLock_ && writerLock_->isHeld()) {
        isReadOnly_ = false;
        return true;
    }
    // The new lock stays local until it has been acquired, so a failed attempt leaves writerLock_
    // as it was.
    auto lock = std::make_shared<DataDirectoryLock>(url_.parent_path(), fileSystem_, lockCall_);
    bool acquired = false;
    try {
        acquired = lock->acquire();
    } catch (const std::exception& error) {
        // Nobody can be holding a lock that cannot even be opened or taken here (only "would block"
        // means a holder); refusing to write would lose the whole session for a wrong reason. A second writer
        // is still caught by the byte comparison before each write, which answers with a conflict copy
        // instead of overwriting.
        isReadOnly_ = false;
        PersistenceLog::logger().error(std::string("lock file unavailable; continuing unlocked: ") +
                                       error.what());
        return true;
    }
    if (acquired) {
        writerLock_ = std::move(lock);
        isReadOnly_ = false;
        PersistenceLog::logger().notice("writer lock acquired");
        return true;
    }
    // The flag is not final: a later call tries again and clears it if the other holder has gone.
    isReadOnly_ = true;
    PersistenceLog::logger().notice("writer lock held by another instance; read-only");
    return false;
}

// Carries over the identity and the right to write, not what the old store learned from the files:
// trusted bytes, blocks and notices stay behind. The lock is shared rather than acquired a second
// time, so it lives on when the old store is destroyed.
std::unique_ptr<SessionStore> SessionStore::reopened() const
{
    auto store = std::make_unique<SessionStore>(url_, now_, fileSystem_, calendar_);
    store->provenance_ = provenance_;
    store->writerLock_ = writerLock_;
    store->lockCall_ = lockCall_;
    store->isReadOnly_ = isReadOnly_;
    return store;
}

// Names ------------------------------------------------------------------------------------------------

std::string SessionStore::stem() const
{
    return url_.stem().string();
}

std::filesystem::path SessionStore::backupURL(int index) const
{
    // For "session.json" and index 2 this gives "session.backup-2.json". The stem and dot in front
    // are also what removeStaleTemporaries looks for in this folder.
    return url_.parent_path() / (stem() + ".backup-" + std::to_string(index) + ".json");
}

std::filesystem::path SessionStore::snapshotsDirectory(const std::filesystem::path& primary)
{
    return primary.parent_path() / std::string(snapshotsFolderName);
}

std::filesystem::path SessionStore::historyURL() const
{
    return url_.parent_path() / std::string(historyFolderName);
}

std::filesystem::path SessionStore::quarantineURL() const
{
    return historyURL() / std::string(quarantineFolderName);
}

std::filesystem::path SessionStore::preservationURL(std::string_view bytes, std::string_view suffix) const
{
    // The suffix becomes part of a file name: a slash would point into another folder, and a NUL
    // would end the path early in a system call.
    if (suffix.empty() || suffix.find('/') != std::string_view::npos ||
        suffix.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("a preservation suffix must be a plain name");
    }
    // The name follows from the content, so the same bytes with the same suffix meet the same
    // file. preserve relies on this when it takes an existing file as proof that the copy is
    // there.
    return url_.parent_path() /
           (stem() + "." + std::string(suffix) + "-" + hash(bytes).substr(0, 16) + ".json");
}

std::filesystem::path SessionStore::conflictCopyName(kit::Date now, const kit::UUID& id) const
{
    // The random part keeps two conflicts at the same time apart. writeConflictCopy remembers the
    // name it first used and writes later copies over that file.
    const std::string time = kit::iso8601::formatDateWithCompactTime(now, calendar_.timeZone());
    return url_.parent_path() / (stem() + ".conflict-" + time + "-" + id.uuidString().substr(0, 8) + ".json");
}

std::optional<std::filesystem::path> SessionStore::archiveURL(const LifeArchiveReference& reference) const
{
    // The file name comes from record data, so it is checked before it is joined to a path. A
    // valid name has no separator, which keeps the result inside the history folder.
    if (!isValidReference(reference)) {
        return std::nullopt;
    }
    return historyURL() / reference.fileName;
}

// Daily snapshots --------------------------------------------------------------------------------------

std::vector<SessionStore::DailySnapshot> SessionStore::dailySnapshots(const std::filesystem::path& primary,
                                                                      kit::Date now)
{
    return dailySnapshots(primary, now, *kit::LocalFileSystem::shared(), kit::TimeZone::current());
}

// Returns the newest day first, with snapshots dated too far ahead moved to the end. Each call
// reads the listed files whole to find their dates, so rotation goes through cachedDailySnapshots
// instead.
std::vector<SessionStore::DailySnapshot> SessionStore::dailySnapshots(const std::filesystem::path& primary,
                                                                      kit::Date now,
                                                                      const kit::FileSystem& fileSystem,
                                                                      const kit::TimeZone& zone)
{
    const std::filesystem::path folder = snapshotsDirectory(primary);
    std::vector<std::string> names;
    try {
        names = fileSystem.list(folder);
    } catch (const std::exception&) {
        // A folder that is missing or cannot be listed counts as having no snapshots, so nothing
        // gets pruned either.
        return {};
    }
    // Files with other names are dropped before anything is opened, which also keeps them out of
    // reach of the pruning after a daily snapshot.
    std::erase_if(names, [](const std::string& name) { return !isSnapshotName(name); });
    // Day keys are zero-padded with the year first, so descending text order is descending date
    // order.
    std::sort(names.begin(), names.end(), std::greater<>());

    const kit::Date limit = now.addingTimeInterval(futureSnapshotAllowance);
    const std::string limitKey = kit::iso8601::formatFullDate(limit, zone);
    std::vector<DailySnapshot> current;
    std::vector<DailySnapshot> suspect;
    for (const std::string& name : names) {
        DailySnapshot entry;
        entry.dayKey = name.substr(0, name.size() - 5);
        entry.url = folder / name;
        try {
            entry.lastUpdated = stampDate(kit::readSteadily(fileSystem, entry.url));
        } catch (const std::exception&) {
            // An unreadable snapshot stays in the list without a date. It still counts towards
            // retention, but rotateDayTier passes over it.
            entry.lastUpdated.reset();
        }
        // Either the name or the stamp can give a snapshot away. With a limit key of 2024-05-02, a
        // file named 2024-05-03 is suspect, and so is an older name whose stamp lies beyond the
        // limit. Undated entries are judged by name alone.
        const bool isSuspect = entry.dayKey > limitKey || (entry.lastUpdated && *entry.lastUpdated > limit);
        (isSuspect ? suspect : current).push_back(std::move(entry));
    }
    // Pruning deletes from the end, so suspects go first. Left in front, files from a clock set
    // wrongly ahead would push real days out of the retained number.
    current.insert(current.end(), std::make_move_iterator(suspect.begin()),
                   std::make_move_iterator(suspect.end()));
    return current;
}

// Gives the age of a backup that guardBackups could not read. The stamp inside the record is
// preferred, because the modification time tells when the file was written, not how old its
// content is.
std::optional<kit::Date> SessionStore::contentDate(const std::filesystem::path& file) const
{
    std::string bytes;
    try {
        bytes = readSteadily(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (auto date = stampDate(bytes)) {
        return date;
    }
    try {
        if (const auto attributes = fileSystem_->attributes(file)) {
            return attributes->modificationDate();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Leftovers of killed writers ----------------------------------------------------------------------

void SessionStore::removeStaleTemporaries()
{
    // Kept as text because temporaryParts returns the id as digits. Files with this id are
    // skipped, since this process may still be writing them.
    const std::string ownPid = std::to_string(::getpid());
    // The dot belongs to the prefix: with the stem "session", a temporary of "session2.json" does
    // not match.
    const std::string primaryPrefix = stem() + ".";
    const auto isOurs = [](std::string_view target, auto&& namePattern) {
        return target.ends_with(".json") && namePattern(target);
    };
    const auto inPrimaryFolder = [&](std::string_view target) { return target.starts_with(primaryPrefix); };
    const auto dated = [](std::string_view target) {
        return target.size() > 10 && isDayKey(target.substr(0, 10));
    };
    // The flag picks the name rule: the primary's stem in its own folder, a leading day key in the
    // other three.
    const std::pair<std::filesystem::path, bool> folders[] = {
        {url_.parent_path(), true},
        {snapshotsURL(), false},
        {historyURL(), false},
        {quarantineURL(), false},
    };
    std::size_t removed = 0;
    for (const auto& [folder, isPrimaryFolder] : folders) {
        std::vector<std::string> names;
        try {
            names = fileSystem_->list(folder);
        } catch (const std::exception&) {
            continue; // a folder that is not there has nothing left in it
        }
        for (const std::string& name : names) {
            const auto parts = temporaryParts(name);
            if (!parts || parts->second == ownPid ||
                !(isPrimaryFolder ? isOurs(parts->first, inPrimaryFolder) : isOurs(parts->first, dated))) {
                continue;
            }
            try {
                // Only regular files last modified before this process started are removed. A
                // younger one may still be waiting for its rename in another running process.
                const std::optional<kit::FileAttributes> attributes = fileSystem_->attributes(folder / name);
                if (!attributes || !attributes->isRegularFile ||
                    attributes->modificationTime() >= processStartTime) {
                    continue;
                }
                fileSystem_->remove(folder / name);
                ++removed;
            } catch (const std::exception&) {
                // Left for the next load.
            }
        }
    }
    if (removed > 0) {
        PersistenceLog::logger().notice("removed " + std::to_string(removed) +
                                        " temporary files left by an earlier process");
    }
}

// Public values ----------------------------------------------------------------------------------------

std::optional<std::string> SessionStore::recoveryNotice() const
{
    // No notices gives no value rather than an empty string, so a caller can tell whether there is
    // anything to show.
    if (recoveryNotices_.empty()) {
        return std::nullopt;
    }
    return textTemplate::join(recoveryNotices_, "\n");
}

// Encoding and preserved bytes -------------------------------------------------------------------------

std::string SessionStore::encode(const kit::Json& value)
{
    // save compares these bytes with the file to detect an unchanged record. Another style here
    // would make existing records look changed at their next save and rotate the backups.
    return kit::encodeJson(value, kit::JsonStyle::compact);
}

std::string SessionStore::encodeRecord(const SessionSnapshot& document) const
{
    return encode(kit::toJson(Stamped{document, provenance_}));
}

std::string SessionStore::hash(std::string_view bytes)
{
    return kit::Sha256::hexDigest(bytes);
}

// Callers use this before they overwrite or replace the original. A copy that fails throws, which
// stops them in time; a read-only store returns without a copy, but save and restore have already
// refused by then.
void SessionStore::preserve(std::string_view bytes, std::string_view suffix)
{
    if (isReadOnly_) {
        return;
    }
    const std::filesystem::path target = preservationURL(bytes, suffix);
    if (fileSystem_->exists(target)) {
        return; // the same bytes are already kept
    }
    // A copy that landed and then reported an error (the folder's fsync) is kept all the same.
    writeNewConfirmingLanded(target, bytes);
}

void SessionStore::preserveWorld(std::string_view bytes)
{
    if (isReadOnly_) {
        return;
    }
    // The date in the name changes from day to day, so preserve's own check would keep the same
    // world again tomorrow. Listing the folder finds the digest under any date; a failed listing
    // is thrown and fails the save.
    const std::vector<std::string> names = fileSystem_->list(url_.parent_path());
    const std::string prefix = stem() + ".world-preserved-";
    const std::string ending = "-" + hash(bytes).substr(0, 16) + ".json";
    for (const std::string& name : names) {
        // The length test stops prefix and ending from matching overlapping characters in a short
        // name.
        if (name.size() >= prefix.size() + ending.size() && name.starts_with(prefix) &&
            name.ends_with(ending)) {
            return; // the same world was kept on some earlier day
        }
    }
    preserve(bytes, "world-preserved-" + kit::iso8601::formatFullDate(now_(), calendar_.timeZone()));
    PersistenceLog::logger().notice("preserved a world that could not be restored");
}

// Per-day history: naming rules ------------------------------------------------------------------------

bool SessionStore::isDayKey(std::string_view text)
{
    // The length comes first, so the fixed positions exist. Only the shape is checked, not the
    // calendar: "2024-13-45" passes.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           std::all_of(text.begin(), text.begin() + 4, isDigit) && isDigit(text[5]) && isDigit(text[6]) &&
           isDigit(text[8]) && isDigit(text[9]);
}

bool SessionStore::isValidReference(const LifeArchiveReference& reference)
{
    // Capital hex digits are refused, so a digest has one spelling and one file name.
    const std::string& sha = reference.sha256;
    const bool hexDigest = sha.size() == 64 && std::all_of(sha.begin(), sha.end(), [](char c) {
                               return isDigit(c) || (c >= 'a' && c <= 'f');
                           });
    // fileName == dayKey + "-" + sha256 + ".json", compared in place: every save checks every reference.
    const std::string_view name = reference.fileName;
    // The parts add up to 80 characters. isDayKey has fixed the key at ten, so the dash must be at
    // 10 and the digest must fill 11 to 74; the length test has to stay ahead of name[10].
    return isDayKey(reference.dayKey) && hexDigest && name.size() == 10 + 1 + 64 + 5 &&
           name.starts_with(reference.dayKey) && name[10] == '-' && name.substr(11, 64) == sha &&
           name.ends_with(".json");
}

} // namespace tessavin
