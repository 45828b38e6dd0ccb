#include "kit/foundation/FileError.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <span>

// The archive pass: every save splits the past days out of the document into their history files.
// The model saves after every command, so this runs all day over years of history. A day is compared,
// record by record where it sits in the document, with what its file was last read or written as; only
// a day that differs is copied, encoded and written. Nothing else of the history is copied or encoded.

namespace tessavin {

namespace {

// Only a well-formed day key becomes part of a file name; a record carrying any other day key keeps
// that record in the record file, where nothing is lost and no name can lead out of the folder.
bool sortsBefore(const std::string& key, const std::string& today)
{
    return SessionStore::isDayKey(key) && key < today;
}

template <class T> bool sameItems(std::span<const T* const> inDocument, const std::vector<T>& inFile)
{
    return inDocument.size() == inFile.size() &&
           std::equal(inDocument.begin(), inDocument.end(), inFile.begin(),
                      [](const T* a, const T& b) { return *a == b; });
}

template <class T> std::vector<T> copied(std::span<const T* const> inDocument)
{
    std::vector<T> items;
    items.reserve(inDocument.size());
    for (const T* item : inDocument) {
        items.push_back(*item);
    }
    return items;
}

/// Day keys by identifier, one sorted list instead of a node per entry; on equal identifiers the
/// entry added last wins.
class IdDays {
  public:
    void add(const kit::UUID& id, const std::string& dayKey) { entries_.emplace_back(id, &dayKey); }
    void seal()
    {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
    }
    const std::string* find(const kit::UUID& id) const
    {
        auto after =
            std::upper_bound(entries_.begin(), entries_.end(), id,
                             [](const kit::UUID& key, const Entry& entry) { return key < entry.first; });
        if (after == entries_.begin() || std::prev(after)->first != id) {
            return nullptr;
        }
        return std::prev(after)->second;
    }

  private:
    using Entry = std::pair<kit::UUID, const std::string*>;
    std::vector<Entry> entries_;
};

/// The records of a list that belong to past days, with their day, in document order; once sealed,
/// one contiguous run of pointers per day (in document order within the day).
template <class T> class DayRuns {
  public:
    void add(std::string dayKey, const T& item) { placed_.emplace_back(std::move(dayKey), &item); }
    /// Calls `visit(dayKey, run)` for every day, in day order.
    template <class Visit> void seal(Visit&& visit)
    {
        std::stable_sort(placed_.begin(), placed_.end(),
                         [](const Placed& a, const Placed& b) { return a.first < b.first; });
        pointers_.reserve(placed_.size());
        for (const Placed& entry : placed_) {
            pointers_.push_back(entry.second);
        }
        for (std::size_t begin = 0; begin < placed_.size();) {
            std::size_t end = begin + 1;
            while (end < placed_.size() && placed_[end].first == placed_[begin].first) {
                ++end;
            }
            visit(placed_[begin].first, std::span<const T* const>(pointers_.data() + begin, end - begin));
            begin = end;
        }
    }

  private:
    using Placed = std::pair<std::string, const T*>;
    std::vector<Placed> placed_;
    std::vector<const T*> pointers_;
};

// A world event belongs to the day of its round, else to the day it was recorded on, else to the day
// that listed its task, else to the logical day of its date. Those of past days go to their day's run,
// every other one stays in `kept`.
void splitWorldEvents(const SessionSnapshot& snapshot, const kit::Calendar& calendar,
                      DayRuns<WorldEvent>& past, std::vector<WorldEvent>& kept)
{
    IdDays roundDays;
    for (const WorkSessionRecord& round : snapshot.workSessions) {
        roundDays.add(round.id, round.dayKey);
    }
    IdDays taskDays;
    for (const DailyArchive& archived : snapshot.archivedDays) {
        for (const DailyTask& task : archived.tasks) {
            taskDays.add(task.id, archived.dayKey);
        }
    }
    roundDays.seal();
    taskDays.seal();
    for (const WorldEvent& event : snapshot.worldEvents) {
        std::string day;
        if (const std::string* round = event.sessionID ? roundDays.find(*event.sessionID) : nullptr) {
            day = *round;
        } else if (event.dayKey && SessionStore::isDayKey(*event.dayKey)) {
            // An event outside any round counts for the day it was recorded on: a task carried over
            // from an earlier day and ticked off today belongs to today, not to the day it was listed.
            day = *event.dayKey;
        } else if (const std::string* task = event.taskID ? taskDays.find(*event.taskID) : nullptr) {
            day = *task;
        } else {
            day = snapshot.dayKeyFor(event.date, calendar);
        }
        if (sortsBefore(day, snapshot.dayKey)) {
            past.add(std::move(day), event);
        } else {
            kept.push_back(event);
        }
    }
}

void appendOnce(std::vector<LifeArchiveReference>& into, const LifeArchiveReference& reference)
{
    if (std::find(into.begin(), into.end(), reference) == into.end()) {
        into.push_back(reference);
    }
}

} // namespace

/// The records of one past day where they sit in the document handed to the archive pass.
struct SessionStore::PastDay {
    std::span<const WorkSessionRecord* const> workSessions;
    std::span<const EveningReview* const> eveningReviews;
    std::span<const LifeEvent* const> lifeEvents;
    std::span<const WorldEvent* const> worldEvents;
    const std::vector<DailyTask>* tasks = nullptr; ///< the day's last archived task list, if any

    /// Equal to a day file's content (provenance is not compared).
    bool sameContent(const std::string& key, const LifeDayArchive& day) const
    {
        const bool hasTaskArchive = tasks != nullptr;
        return day.schemaVersion == LifeDayArchive::currentSchemaVersion && day.dayKey == key &&
               day.hasTaskArchive == hasTaskArchive &&
               (hasTaskArchive ? *tasks == day.tasks : day.tasks.empty()) &&
               sameItems(workSessions, day.workSessions) && sameItems(eveningReviews, day.eveningReviews) &&
               sameItems(lifeEvents, day.lifeEvents) && sameItems(worldEvents, day.worldEvents);
    }

    LifeDayArchive content(const std::string& key) const
    {
        LifeDayArchive day = LifeDayArchive::empty(key);
        day.workSessions = copied(workSessions);
        day.eveningReviews = copied(eveningReviews);
        day.lifeEvents = copied(lifeEvents);
        day.worldEvents = copied(worldEvents);
        if (tasks) {
            day.tasks = *tasks;
            day.hasTaskArchive = true;
        }
        return day;
    }
};

SessionSnapshot SessionStore::archive(const SessionSnapshot& snapshot)
{
    if (isReadOnly_) {
        throw SessionStoreError::readOnly(url_);
    }
    reusedByLastArchive_.clear();
    const std::string& today = snapshot.dayKey;

    // The result is the document without its past days. Its lists are rebuilt from the kept records,
    // so only those are copied; the past ones are only pointed at, in one run per day and list.
    SessionSnapshot result = snapshot.withoutHistory();
    // Each record of a past day goes to its day's run, every other one stays in the result.
    const auto split = [&](const auto& records, auto& past, auto& kept, auto isClosed) {
        for (const auto& record : records) {
            if (isClosed(record) && sortsBefore(record.dayKey, today)) {
                past.add(record.dayKey, record);
            } else {
                kept.push_back(record);
            }
        }
    };
    const auto always = [](const auto&) { return true; };
    DayRuns<WorkSessionRecord> pastRounds;
    split(snapshot.workSessions, pastRounds, result.workSessions,
          [](const WorkSessionRecord& round) { return round.closedAt.has_value(); });
    DayRuns<EveningReview> pastReviews;
    split(snapshot.eveningReviews, pastReviews, result.eveningReviews, always);
    DayRuns<LifeEvent> pastLifeEvents;
    split(snapshot.lifeEvents, pastLifeEvents, result.lifeEvents, always);
    std::map<std::string, PastDay> days;
    for (const DailyArchive& archived : snapshot.archivedDays) {
        if (isDayKey(archived.dayKey)) {
            days[archived.dayKey].tasks =
                &archived.tasks; // a later entry for the day replaces an earlier one
        } else {
            result.archivedDays.push_back(archived);
        }
    }
    DayRuns<WorldEvent> pastWorldEvents;
    splitWorldEvents(snapshot, calendar_, pastWorldEvents, result.worldEvents);
    pastRounds.seal([&](const std::string& key, auto run) { days[key].workSessions = run; });
    pastReviews.seal([&](const std::string& key, auto run) { days[key].eveningReviews = run; });
    pastLifeEvents.seal([&](const std::string& key, auto run) { days[key].lifeEvents = run; });
    pastWorldEvents.seal([&](const std::string& key, auto run) { days[key].worldEvents = run; });

    referencePastDays(days, result.archiveReferences);
    return result;
}

void SessionStore::referencePastDays(const std::map<std::string, PastDay>& days,
                                     std::vector<LifeArchiveReference>& references)
{
    if (!days.empty() && !fileSystem_->isDirectory(historyURL())) {
        fileSystem_->createDirectories(historyURL());
    }
    const auto append = [&](const std::vector<LifeArchiveReference>& missing) {
        for (const LifeArchiveReference& reference : missing) {
            appendOnce(references, reference);
        }
    };
    for (const auto& [key, day] : days) {
        if (const auto missing = stillMissingReferences(key, day)) {
            append(*missing);
        } else {
            references.push_back(referenceFor(key, day));
        }
    }
    std::vector<std::string> missingKeys;
    for (const auto& entry : missingArchiveDays_) {
        if (!days.contains(entry.first)) {
            missingKeys.push_back(entry.first);
        }
    }
    for (const std::string& key : missingKeys) {
        if (const auto missing = stillMissingReferences(key, PastDay{})) {
            append(*missing);
        }
    }
    append(unavailableArchiveReferences_);
}

LifeArchiveReference SessionStore::referenceFor(const std::string& key, const PastDay& day)
{
    if (const auto cached = archiveWriteCache_.find(key);
        cached != archiveWriteCache_.end() && day.sameContent(key, cached->second.day)) {
        try {
            verifiedArchive(cached->second.reference);
            reusedByLastArchive_.insert(cached->second.reference.fileName);
            return cached->second.reference;
        } catch (const std::exception&) {
            // The file is gone or changed: write it again below.
        }
    }
    return writeDay(day.content(key));
}

LifeArchiveReference SessionStore::writeDay(const LifeDayArchive& day)
{
    const std::string& key = day.dayKey;
    LifeDayArchive stamped = day;
    stamped.writtenBy = provenance_;
    const std::string bytes = encode(kit::toJson(stamped));
    const std::string digest = hash(bytes);
    const LifeArchiveReference reference{key, key + "-" + digest + ".json", digest};
    const std::filesystem::path path = historyURL() / reference.fileName;

    std::optional<std::string> existing;
    try {
        existing = readSteadily(path);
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

std::optional<std::vector<LifeArchiveReference>> SessionStore::stillMissingReferences(const std::string& key,
                                                                                      const PastDay& day)
{
    const auto found = missingArchiveDays_.find(key);
    if (found == missingArchiveDays_.end()) {
        return std::nullopt;
    }
    MissingDay& missing = found->second;
    // Unchanged since the load, the day keeps pointing at the files the record named, the missing one
    // too, which a sync tool or a slow network folder may bring back; an older copy is only what is
    // shown meanwhile.
    std::vector<LifeArchiveReference> references;
    const bool changed = !day.sameContent(key, missing.shown);
    if (changed) {
        // What the user changed since the load goes first: it is newer than the missing file. The
        // records left as shown are not written again, so the missing file's own versions of them
        // win when it comes back.
        const LifeDayArchive edits = editsSince(day.content(key), missing.shown);
        if (!edits.workSessions.empty() || !edits.eveningReviews.empty() || !edits.lifeEvents.empty() ||
            !edits.worldEvents.empty() || !edits.tasks.empty()) {
            references.push_back(writeDay(edits));
        }
        if (!missing.reported) {
            missing.reported = true;
            PersistenceLog::logger().error("missing day archive kept beside newer edits: " + key + " " +
                                           missing.missing.fileName);
        }
    }
    references.insert(references.end(), missing.before.begin(), missing.before.end());
    references.push_back(missing.missing);
    references.insert(references.end(), missing.after.begin(), missing.after.end());
    if (changed && missing.older) {
        references.push_back(*missing.older);
    }
    return references;
}

} // namespace tessavin
