#include "kit/foundation/FileError.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "tessavin/records/RecordJson.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/TextTemplate.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <unordered_map>

// The per-day history files. The record keeps the current day; every earlier day lives in a
// content-addressed file "life-history/<dayKey>-<sha256>.json" that is never edited or deleted. A save
// splits the past days out (archive), a load reads them back (readArchive), and bytes that do not match
// their name are kept in "quarantine" before anything replaces them.

namespace tessavin {

namespace {

// Only a well-formed day key becomes part of a file name; a record carrying any other day key keeps
// that record in the record file, where nothing is lost and no name can lead out of the folder.
bool sortsBefore(const std::string& key, const std::string& today)
{
    return SessionStore::isDayKey(key) && key < today;
}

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

} // namespace

// Archive pass -----------------------------------------------------------------------------------------

SessionSnapshot SessionStore::archive(const SessionSnapshot& snapshot)
{
    if (isReadOnly_) {
        throw SessionStoreError::readOnly(url_);
    }
    SessionSnapshot result = snapshot;
    result.archiveReferences.clear();
    std::map<std::string, LifeDayArchive> days;
    const auto ensure = [&](const std::string& key) -> LifeDayArchive& {
        auto found = days.find(key);
        if (found == days.end()) {
            found = days.emplace(key, LifeDayArchive::empty(key)).first;
        }
        return found->second;
    };
    const std::string& today = snapshot.dayKey;

    result.workSessions.clear();
    for (const WorkSessionRecord& round : snapshot.workSessions) {
        if (round.closedAt && sortsBefore(round.dayKey, today)) {
            ensure(round.dayKey).workSessions.push_back(round);
        } else {
            result.workSessions.push_back(round);
        }
    }
    result.eveningReviews.clear();
    for (const EveningReview& review : snapshot.eveningReviews) {
        if (sortsBefore(review.dayKey, today)) {
            ensure(review.dayKey).eveningReviews.push_back(review);
        } else {
            result.eveningReviews.push_back(review);
        }
    }
    result.lifeEvents.clear();
    for (const LifeEvent& event : snapshot.lifeEvents) {
        if (sortsBefore(event.dayKey, today)) {
            ensure(event.dayKey).lifeEvents.push_back(event);
        } else {
            result.lifeEvents.push_back(event);
        }
    }
    result.archivedDays.clear();
    for (const DailyArchive& archived : snapshot.archivedDays) {
        if (isDayKey(archived.dayKey)) {
            LifeDayArchive& day = ensure(archived.dayKey);
            day.tasks = archived.tasks;
            day.hasTaskArchive = true;
        } else {
            result.archivedDays.push_back(archived);
        }
    }

    std::unordered_map<std::string, std::string> roundDays;
    for (const WorkSessionRecord& round : snapshot.workSessions) {
        roundDays[round.id.uuidString()] = round.dayKey;
    }
    std::unordered_map<std::string, std::string> taskDays;
    for (const DailyArchive& archived : snapshot.archivedDays) {
        for (const DailyTask& task : archived.tasks) {
            taskDays[task.id.uuidString()] = archived.dayKey;
        }
    }
    result.worldEvents.clear();
    for (const WorldEvent& event : snapshot.worldEvents) {
        std::string day;
        if (const auto found =
                event.sessionID ? roundDays.find(event.sessionID->uuidString()) : roundDays.end();
            found != roundDays.end()) {
            day = found->second;
        } else if (event.dayKey && isDayKey(*event.dayKey)) {
            // An event outside any round counts for the day it was recorded on: a task carried over
            // from an earlier day and ticked off today belongs to today, not to the day it was listed.
            day = *event.dayKey;
        } else if (const auto task =
                       event.taskID ? taskDays.find(event.taskID->uuidString()) : taskDays.end();
                   task != taskDays.end()) {
            day = task->second;
        } else {
            day = snapshot.dayKeyFor(event.date, calendar_);
        }
        if (sortsBefore(day, today)) {
            ensure(day).worldEvents.push_back(event);
        } else {
            result.worldEvents.push_back(event);
        }
    }

    if (!days.empty() && !fileSystem_->isDirectory(historyURL())) {
        fileSystem_->createDirectories(historyURL());
    }
    for (const auto& [key, day] : days) {
        const std::optional<LifeArchiveReference> missing = stillMissingReference(key, &day);
        result.archiveReferences.push_back(missing ? *missing : writeDay(day));
    }
    std::vector<std::string> missingKeys;
    for (const auto& entry : missingArchiveDays_) {
        missingKeys.push_back(entry.first);
    }
    for (const std::string& key : missingKeys) {
        if (days.contains(key)) {
            continue;
        }
        if (const auto missing = stillMissingReference(key, nullptr)) {
            result.archiveReferences.push_back(*missing);
        }
    }
    for (const LifeArchiveReference& reference : unavailableArchiveReferences_) {
        if (std::find(result.archiveReferences.begin(), result.archiveReferences.end(), reference) ==
            result.archiveReferences.end()) {
            result.archiveReferences.push_back(reference);
        }
    }
    return result;
}

LifeArchiveReference SessionStore::writeDay(const LifeDayArchive& day)
{
    const std::string& key = day.dayKey;
    if (const auto cached = archiveWriteCache_.find(key);
        cached != archiveWriteCache_.end() && cached->second.day.sameContent(day)) {
        try {
            verifiedArchive(cached->second.reference);
            return cached->second.reference;
        } catch (const std::exception&) {
            // The file is gone or changed: write it again below.
        }
    }

    LifeDayArchive stamped = day;
    stamped.writtenBy = provenance_;
    const std::string bytes = encode(kit::toJson(stamped));
    const std::string digest = hash(bytes);
    const LifeArchiveReference reference{key, key + "-" + digest + ".json", digest};
    const std::filesystem::path path = historyURL() / reference.fileName;

    std::optional<std::string> existing;
    try {
        existing = fileSystem_->read(path);
    } catch (const kit::FileError& error) {
        // Only an absent file is written without a look: bytes that are there but cannot be read are
        // never replaced unseen.
        if (error.code() != ENOENT) {
            throw;
        }
    }
    if (!existing) {
        writeConfirmingLanded(path, bytes);
    } else if (hash(*existing) != digest) {
        quarantine(*existing, key);
        writeConfirmingLanded(path, bytes);
    }

    LifeDayArchive unstamped = day;
    unstamped.writtenBy.reset();
    archiveWriteCache_[key] = ArchivedDay{std::move(unstamped), reference};
    return reference;
}

std::optional<LifeArchiveReference> SessionStore::stillMissingReference(const std::string& dayKey,
                                                                        const LifeDayArchive* day)
{
    const auto found = missingArchiveDays_.find(dayKey);
    if (found == missingArchiveDays_.end()) {
        return std::nullopt;
    }
    // Unchanged since the load, the day keeps pointing at its newest file, which a sync tool or a slow
    // network folder may bring back; the older copy is only what is shown meanwhile.
    const LifeDayArchive& shown = found->second.day;
    if (day ? shown.sameContent(*day) : shown.sameContent(LifeDayArchive::empty(dayKey))) {
        return found->second.reference;
    }
    PersistenceLog::logger().error("missing day archive superseded by a newer edit: " + dayKey + " " +
                                   found->second.reference.fileName);
    missingArchiveDays_.erase(found);
    return std::nullopt;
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

    const std::string bytes = fileSystem_->read(*path);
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
    try {
        fileSystem_->writeNew(target, bytes);
    } catch (const kit::FileError& error) {
        if (error.code() != EEXIST) {
            throw;
        }
    }
}

// Isolating unavailable days ---------------------------------------------------------------------------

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

    // Older versions of the days, as the backups reference them. A reference is a file name taken from
    // a file: only one that follows the naming rules is ever looked up.
    std::vector<LifeArchiveReference> candidates;
    for (int index = 1; index <= 3; ++index) {
        try {
            const kit::Json json = recordJson::parse(fileSystem_->read(backupURL(index)));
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
    const auto alreadyRead = [&](const LifeArchiveReference& reference) {
        return std::find(readReferences.begin(), readReferences.end(), reference) != readReferences.end();
    };

    std::vector<std::string> restored;
    for (const UnavailableArchive& entry : unavailable) {
        const LifeArchiveReference& reference = entry.reference;
        const std::optional<std::filesystem::path> path = archiveURL(reference);
        if (!path) {
            continue; // the load refuses such a record before it gets here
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

        bool found = false;
        for (const LifeArchiveReference& candidate : candidates) {
            if (!replaceable && !missing) {
                break;
            }
            if (candidate.dayKey != reference.dayKey || candidate == reference || alreadyRead(candidate)) {
                continue;
            }
            try {
                LifeDayArchive older = readArchive(candidate);
                hydrate(snapshot, older);
                if (missing) {
                    // Only shown: a file that is merely missing is never replaced for good.
                    older.writtenBy.reset();
                    missingArchiveDays_[reference.dayKey] = ArchivedDay{std::move(older), reference};
                }
                found = true;
                break;
            } catch (const std::exception&) {
                // An unreadable candidate is passed over.
            }
        }
        if (found) {
            restored.push_back(reference.dayKey);
        } else {
            unavailableArchiveReferences_.push_back(reference);
            unavailableArchiveDays_.push_back(reference.dayKey);
        }
    }

    sortHistory(snapshot);
    PersistenceLog::logger().error("day archives unreadable: " + std::to_string(unavailable.size()) +
                                   "; restored from backup: " + std::to_string(restored.size()));

    std::vector<std::string> notices;
    if (!restored.empty()) {
        notices.push_back(textTemplate::fill("{0} 的日归档已从较早的备份恢复，原文件已保留。",
                                             {textTemplate::join(restored, "、")}));
    }
    if (!unavailableArchiveDays_.empty()) {
        notices.push_back(textTemplate::fill("{0} 的日归档暂时无法读取，原文件已保留；其余记录照常读写。",
                                             {textTemplate::join(unavailableArchiveDays_, "、")}));
    }
    return notices;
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
