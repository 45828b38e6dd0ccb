#include "kit/foundation/FileError.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "tessavin/records/RecordJson.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/TextTemplate.hpp"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

// The per-day history files. The record keeps the current day; every earlier day lives in a
// content-addressed file "life-history/<dayKey>-<sha256>.json" that is never edited or deleted. A save
// splits the past days out (archive), a load reads them back (readArchive), and bytes that do not match
// their name are kept in "quarantine" before anything replaces them.

namespace tessavin {

namespace {

bool verifies(std::string_view bytes, const LifeArchiveReference& reference)
{
    if (SessionStore::hash(bytes) != reference.sha256) {
        return false;
    }
    try {
        const LifeDayArchive day = kit::fromJson<LifeDayArchive>(recordJson::parse(bytes));
        return day.schemaVersion == LifeDayArchive::currentSchemaVersion && day.dayKey == reference.dayKey;
    } catch (const std::exception&) {
        return false;
    }
}

// What makes a record the same record in two versions of its day.
const kit::UUID& identity(const WorkSessionRecord& record)
{
    return record.id;
}
const std::string& identity(const EveningReview& record)
{
    return record.dayKey;
}
const kit::UUID& identity(const LifeEvent& record)
{
    return record.id;
}
const std::string& identity(const WorldEvent& record)
{
    return record.id;
}
const kit::UUID& identity(const DailyTask& record)
{
    return record.id;
}

// The records of `from` whose identity `present` does not hold, each once.
template <class T> std::vector<T> absentFrom(const std::vector<T>& from, const std::vector<T>& present)
{
    using Identity = std::decay_t<decltype(identity(std::declval<const T&>()))>;
    std::set<Identity> seen;
    for (const T& record : present) {
        seen.insert(identity(record));
    }
    std::vector<T> absent;
    for (const T& record : from) {
        if (seen.insert(identity(record)).second) {
            absent.push_back(record);
        }
    }
    return absent;
}

template <class T> void appendAbsent(std::vector<T>& into, const std::vector<T>& from)
{
    std::vector<T> absent = absentFrom(from, into);
    into.insert(into.end(), std::make_move_iterator(absent.begin()), std::make_move_iterator(absent.end()));
}

// The records of `day` that `shown` does not hold as they are: added ones and changed ones.
template <class T> std::vector<T> changedFrom(const std::vector<T>& day, const std::vector<T>& shown)
{
    using Identity = std::decay_t<decltype(identity(std::declval<const T&>()))>;
    std::map<Identity, const T*> before;
    for (const T& record : shown) {
        before.emplace(identity(record), &record);
    }
    std::vector<T> changed;
    for (const T& record : day) {
        const auto found = before.find(identity(record));
        if (found == before.end() || !(*found->second == record)) {
            changed.push_back(record);
        }
    }
    return changed;
}

// What one version of a day holds that another lacks, as a day of its own.
LifeDayArchive recordsLacking(const LifeDayArchive& day, const LifeDayArchive& present)
{
    LifeDayArchive lacking = LifeDayArchive::empty(day.dayKey);
    lacking.workSessions = absentFrom(day.workSessions, present.workSessions);
    lacking.eveningReviews = absentFrom(day.eveningReviews, present.eveningReviews);
    lacking.lifeEvents = absentFrom(day.lifeEvents, present.lifeEvents);
    lacking.worldEvents = absentFrom(day.worldEvents, present.worldEvents);
    lacking.tasks = absentFrom(day.tasks, present.tasks);
    lacking.hasTaskArchive = !lacking.tasks.empty();
    return lacking;
}

} // namespace

void SessionStore::joinDay(LifeDayArchive& into, const LifeDayArchive& other)
{
    appendAbsent(into.workSessions, other.workSessions);
    appendAbsent(into.eveningReviews, other.eveningReviews);
    appendAbsent(into.lifeEvents, other.lifeEvents);
    appendAbsent(into.worldEvents, other.worldEvents);
    appendAbsent(into.tasks, other.tasks);
    into.hasTaskArchive = into.hasTaskArchive || other.hasTaskArchive;
}

LifeDayArchive SessionStore::editsSince(const LifeDayArchive& day, const LifeDayArchive& shown)
{
    LifeDayArchive edits = LifeDayArchive::empty(day.dayKey);
    edits.workSessions = changedFrom(day.workSessions, shown.workSessions);
    edits.eveningReviews = changedFrom(day.eveningReviews, shown.eveningReviews);
    edits.lifeEvents = changedFrom(day.lifeEvents, shown.lifeEvents);
    edits.worldEvents = changedFrom(day.worldEvents, shown.worldEvents);
    edits.tasks = changedFrom(day.tasks, shown.tasks);
    edits.hasTaskArchive = !edits.tasks.empty();
    return edits;
}

// Reading one day --------------------------------------------------------------------------------------

LifeDayArchive SessionStore::readArchive(const LifeArchiveReference& reference)
{
    return verifiedArchive(reference);
}

const LifeDayArchive& SessionStore::verifiedArchive(const LifeArchiveReference& reference)
{
    const std::optional<std::filesystem::path> path = archiveURL(reference);
    if (!path) {
        throw SessionStoreError::unreadableFile(url_, "日归档引用格式无效");
    }
    const std::optional<kit::FileAttributes> attributes = fileSystem_->attributes(*path);
    if (!attributes) {
        throw kit::FileError("attributes", *path, ENOENT);
    }
    const ArchiveStamp stamp{static_cast<std::int64_t>(attributes->size), attributes->modificationDate()};
    if (const auto cached = archiveReadCache_.find(reference.fileName);
        cached != archiveReadCache_.end() && cached->second.stamp == stamp) {
        return cached->second.day;
    }

    const std::string bytes = readSteadily(*path);
    if (hash(bytes) != reference.sha256) {
        throw SessionStoreError::unreadableFile(*path, "日归档校验失败");
    }
    LifeDayArchive day = kit::fromJson<LifeDayArchive>(recordJson::parse(bytes));
    if (day.schemaVersion != LifeDayArchive::currentSchemaVersion || day.dayKey != reference.dayKey) {
        throw SessionStoreError::unreadableFile(*path, "日归档版本或日期不匹配");
    }
    ReadArchive& entry = archiveReadCache_[reference.fileName];
    entry = ReadArchive{stamp, std::move(day)};
    return entry.day;
}

// Quarantine -------------------------------------------------------------------------------------------

void SessionStore::quarantine(std::string_view bytes, const std::string& dayKey)
{
    if (isReadOnly_) {
        return;
    }
    if (!isDayKey(dayKey)) {
        throw std::invalid_argument("quarantine needs a day key, not \"" + dayKey + "\"");
    }
    const std::filesystem::path target =
        quarantineURL() / (dayKey + "-" + hash(bytes).substr(0, 16) + ".json");
    if (fileSystem_->exists(target)) {
        return; // the same bytes are already kept
    }
    if (!fileSystem_->isDirectory(quarantineURL())) {
        fileSystem_->createDirectories(quarantineURL());
    }
    writeNewConfirmingLanded(target, bytes);
}

// Isolating unavailable days ---------------------------------------------------------------------------

struct SessionStore::DayIsolation {
    /// The references whose days the document already holds.
    const std::vector<LifeArchiveReference>& readReferences;
    /// Older versions of the days, as the backups reference them.
    std::vector<LifeArchiveReference> candidates;
    /// Days an older version added records to, beside what the document already read of them.
    std::vector<std::string> joinedDays;
    /// Days restored from an older version.
    std::vector<std::string> restored;

    bool alreadyRead(const LifeArchiveReference& reference) const
    {
        return std::find(readReferences.begin(), readReferences.end(), reference) != readReferences.end();
    }
};

std::vector<std::string>
SessionStore::isolateUnavailableDays(const std::vector<UnavailableArchive>& unavailable,
                                     SessionSnapshot& snapshot,
                                     const std::vector<LifeArchiveReference>& readReferences)
{
    unavailableArchiveDays_.clear();
    unavailableArchiveReferences_.clear();
    missingArchiveDays_.clear();
    if (unavailable.empty()) {
        return {};
    }

    DayIsolation isolation{readReferences, backupDayReferences(), {}, {}};
    for (const UnavailableArchive& entry : unavailable) {
        isolateDay(entry, snapshot, isolation);
    }
    if (!isolation.joinedDays.empty()) {
        joinTaskLists(snapshot, isolation.joinedDays);
    }
    sortHistory(snapshot);
    PersistenceLog::logger().error("day archives unreadable: " + std::to_string(unavailable.size()) +
                                   "; restored from backup: " + std::to_string(isolation.restored.size()));

    std::vector<std::string> notices;
    if (!isolation.restored.empty()) {
        notices.push_back(textTemplate::fill("{0} 的日归档已从较早的备份恢复，原文件已保留。",
                                             {textTemplate::join(isolation.restored, "、")}));
    }
    if (!unavailableArchiveDays_.empty()) {
        notices.push_back(textTemplate::fill("{0} 的日归档暂时无法读取，原文件已保留；其余记录照常读写。",
                                             {textTemplate::join(unavailableArchiveDays_, "、")}));
    }
    return notices;
}

std::vector<LifeArchiveReference> SessionStore::backupDayReferences()
{
    // A reference is a file name taken from a file: only one that follows the naming rules is ever
    // looked up.
    std::vector<LifeArchiveReference> candidates;
    for (int index = 1; index <= 3; ++index) {
        try {
            const kit::Json json = recordJson::parse(readSteadily(backupURL(index)));
            const auto references =
                kit::JsonReader(json).optionalOr<std::vector<LifeArchiveReference>>("archiveReferences", {});
            for (const LifeArchiveReference& reference : references) {
                if (isValidReference(reference)) {
                    candidates.push_back(reference);
                }
            }
        } catch (const std::exception&) {
            // A missing or undecodable backup offers nothing.
        }
    }
    return candidates;
}

std::optional<LifeDayArchive>
SessionStore::readVersionOf(const std::string& dayKey,
                            const std::vector<LifeArchiveReference>& readReferences)
{
    std::optional<LifeDayArchive> day;
    for (const LifeArchiveReference& reference : readReferences) {
        if (reference.dayKey != dayKey) {
            continue;
        }
        try {
            const LifeDayArchive& read = verifiedArchive(reference);
            if (!day) {
                day = LifeDayArchive::empty(dayKey);
            }
            joinDay(*day, read);
        } catch (const std::exception&) {
        }
    }
    return day;
}

void SessionStore::isolateDay(const UnavailableArchive& entry, SessionSnapshot& snapshot,
                              DayIsolation& isolation)
{
    const LifeArchiveReference& reference = entry.reference;
    const std::optional<std::filesystem::path> path = archiveURL(reference);
    if (!path) {
        return; // the load refuses such a record before it gets here
    }
    // A day may be replaced by an older version only when its bytes are proven damaged (and kept
    // in quarantine). A missing file (a sync tool moving it, a slow network folder) is shown from
    // an older version but stays referenced; a file that is there but could not be read now is
    // the newest version of the day and stays referenced too, so a later load brings it back.
    bool replaceable = false;
    bool missing = false;
    if (entry.damagedBytes) {
        if (!verifies(*entry.damagedBytes, reference)) {
            quarantine(*entry.damagedBytes, reference.dayKey);
            replaceable = true;
        }
    } else {
        missing = !fileSystem_->exists(*path);
    }

    // Read files of the same day (a day changed while this file was missing names them beside
    // it): an older version then only adds what they lack, so no record is shown twice.
    const std::optional<LifeDayArchive> read =
        missing ? readVersionOf(reference.dayKey, isolation.readReferences) : std::optional<LifeDayArchive>();
    LifeDayArchive shown = read ? *read : LifeDayArchive::empty(reference.dayKey);
    std::optional<LifeArchiveReference> addedFrom;
    if (replaceable || missing) {
        addedFrom = addOlderVersion(reference, read, shown, snapshot, isolation);
    }
    const bool found = addedFrom.has_value();
    if (missing && (found || read)) {
        rememberMissingDay(reference, std::move(shown), isolation.readReferences, addedFrom);
    }
    if (found) {
        isolation.restored.push_back(reference.dayKey);
    } else if (missing && read) {
        unavailableArchiveDays_.push_back(reference.dayKey); // told, and referenced as a missing day
    } else {
        unavailableArchiveReferences_.push_back(reference);
        unavailableArchiveDays_.push_back(reference.dayKey);
    }
}

std::optional<LifeArchiveReference> SessionStore::addOlderVersion(const LifeArchiveReference& reference,
                                                                  const std::optional<LifeDayArchive>& read,
                                                                  LifeDayArchive& shown,
                                                                  SessionSnapshot& snapshot,
                                                                  DayIsolation& isolation)
{
    for (const LifeArchiveReference& candidate : isolation.candidates) {
        if (candidate.dayKey != reference.dayKey || candidate == reference ||
            isolation.alreadyRead(candidate)) {
            continue;
        }
        try {
            LifeDayArchive older = readArchive(candidate);
            older.writtenBy.reset();
            if (read) {
                const LifeDayArchive lacking = recordsLacking(older, *read);
                hydrate(snapshot, lacking);
                joinDay(shown, lacking);
                isolation.joinedDays.push_back(reference.dayKey);
            } else {
                hydrate(snapshot, older);
                shown = std::move(older);
            }
            return candidate;
        } catch (const std::exception&) {
            // An unreadable candidate is passed over.
        }
    }
    return std::nullopt;
}

void SessionStore::rememberMissingDay(const LifeArchiveReference& reference, LifeDayArchive shown,
                                      const std::vector<LifeArchiveReference>& readReferences,
                                      std::optional<LifeArchiveReference> older)
{
    // Only shown: a file that is merely missing is never replaced for good. Its place among the day's
    // references is kept: after the files of later edits, before the older one.
    MissingDay day;
    day.shown = std::move(shown);
    day.missing = reference;
    std::vector<LifeArchiveReference> ofDay;
    for (const LifeArchiveReference& other : readReferences) {
        if (other.dayKey == reference.dayKey) {
            ofDay.push_back(other);
        }
    }
    if (!ofDay.empty()) {
        day.after.push_back(ofDay.back());
        ofDay.pop_back();
    }
    day.before = std::move(ofDay);
    day.older = std::move(older);
    missingArchiveDays_[reference.dayKey] = std::move(day);
}

void SessionStore::joinTaskLists(SessionSnapshot& snapshot, const std::vector<std::string>& joinedDays)
{
    // One task list per day: the tasks an older version adds join the list the day already shows.
    std::map<std::string, std::size_t> firstList;
    std::vector<DailyArchive> lists;
    for (DailyArchive& list : snapshot.archivedDays) {
        const bool joined = std::find(joinedDays.begin(), joinedDays.end(), list.dayKey) != joinedDays.end();
        const auto [first, isFirst] = firstList.try_emplace(list.dayKey, lists.size());
        if (joined && !isFirst) {
            appendAbsent(lists[first->second].tasks, list.tasks);
            continue;
        }
        lists.push_back(std::move(list));
    }
    snapshot.archivedDays = std::move(lists);
}

// Merging ----------------------------------------------------------------------------------------------

void SessionStore::hydrate(SessionSnapshot& snapshot, const LifeDayArchive& day)
{
    snapshot.workSessions.insert(snapshot.workSessions.end(), day.workSessions.begin(),
                                 day.workSessions.end());
    snapshot.eveningReviews.insert(snapshot.eveningReviews.end(), day.eveningReviews.begin(),
                                   day.eveningReviews.end());
    snapshot.lifeEvents.insert(snapshot.lifeEvents.end(), day.lifeEvents.begin(), day.lifeEvents.end());
    snapshot.worldEvents.insert(snapshot.worldEvents.end(), day.worldEvents.begin(), day.worldEvents.end());
    if (day.hasTaskArchive || !day.tasks.empty()) {
        snapshot.archivedDays.push_back(DailyArchive{day.dayKey, day.tasks});
    }
}

void SessionStore::sortHistory(SessionSnapshot& snapshot)
{
    std::stable_sort(snapshot.workSessions.begin(), snapshot.workSessions.end(),
                     [](const auto& a, const auto& b) { return a.startedAt.seconds < b.startedAt.seconds; });
    std::stable_sort(snapshot.eveningReviews.begin(), snapshot.eveningReviews.end(),
                     [](const auto& a, const auto& b) { return a.dayKey < b.dayKey; });
    std::stable_sort(snapshot.lifeEvents.begin(), snapshot.lifeEvents.end(),
                     [](const auto& a, const auto& b) { return a.date.seconds < b.date.seconds; });
    std::stable_sort(snapshot.worldEvents.begin(), snapshot.worldEvents.end(),
                     [](const auto& a, const auto& b) { return a.date.seconds < b.date.seconds; });
    std::stable_sort(snapshot.archivedDays.begin(), snapshot.archivedDays.end(),
                     [](const auto& a, const auto& b) { return a.dayKey < b.dayKey; });
}

} // namespace tessavin
