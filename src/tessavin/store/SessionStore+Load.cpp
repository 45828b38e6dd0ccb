/*
 * Turns stored bytes into a SessionSnapshot and settles whether the store may write afterwards.
 * load reads the primary through readPrimary and decode, then finishes in openPrimary, or in
 * recoverFromOlderCopy and openRecovered when an older copy has to serve. Decoding runs in stages
 * over one DecodedRecord: the document, then the day files it refers to, then the joining of those
 * days into the snapshot. The finishing steps publish notices, flags and remembered bytes in the
 * store's members. Once writesBlocked_ is set, a later load on the same store throws before it
 * touches a file.
 */
#include "kit/foundation/FileError.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/Sha256.hpp"
#include "tessavin/ecosystem/WorldDirectorLimits.hpp"
#include "tessavin/records/RecordJson.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreErrorText.hpp"
#include "tessavin/store/TextTemplate.hpp"
#include "tessavin/world/WorldDirector.hpp"

#include <cerrno>

// Opening the record. The primary is read first; when it cannot be used the backups and then the daily
// snapshots are tried, newest first. Whatever the load cannot use as it stands is copied beside the
// primary before anything acts on it, and a file of a version this program cannot read stops every
// write of the store instead.

namespace tessavin {

namespace {

// Both bounds are inclusive: 1 and 4 are accepted, 0 and 5 are refused.
constexpr std::int64_t oldestReadableVersion = 1;
constexpr std::int64_t newestReadableVersion = 4;

// The {0} is filled with a problem sentence that has no closing full stop, because the suffix
// supplies it.
const char* const worldResetSuffix = "{0}。原文件已保留，世界换成一片新的海；任务、轮次和回顾不受影响。";

// The version header: "schemaVersion", a required integer, read from the parsed record.
std::int64_t versionOf(const kit::Json& json)
{
    // A missing or mistyped version fails in the reader, while a number out of range raises the
    // unsupportedVersion kind. load keeps the two apart: the first counts as damage and lets older
    // copies be tried, the second ends the load.
    const std::int64_t version = kit::JsonReader(json).required<std::int64_t>("schemaVersion");
    if (version < oldestReadableVersion || version > newestReadableVersion) {
        throw SessionStoreError::unsupportedVersion(version);
    }
    return version;
}

// "ecosystem" → key, both optional; a probe that does not decode tells nothing.
template <class T> std::optional<T> worldProbe(const kit::Json& json, const char* key)
{
    // Catches the decoding failure of a single value, so one bad field does not hide the others: a
    // mistyped ruleVersion still leaves seed readable.
    try {
        if (!json.is_object()) {
            return std::nullopt;
        }
        const auto world = json.find("ecosystem");
        if (world == json.end() || world->is_null() || !world->is_object()) {
            return std::nullopt;
        }
        const auto value = world->find(key);
        if (value == world->end() || value->is_null()) {
            return std::nullopt;
        }
        return kit::fromJson<T>(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Works on the raw JSON, so it can name a version problem even when the sea no longer decodes into
// its type. An absent or unreadable number is not reported as a problem; nullopt therefore does
// not mean that the sea is sound.
std::optional<std::string> headerProblem(const kit::Json& json)
{
    if (const auto schema = worldProbe<std::int64_t>(json, "schemaVersion");
        schema && *schema != WorldEcosystemState::currentSchemaVersion) {
        return textTemplate::fill("海洋世界的记录格式版本 {0} 暂不支持", {std::to_string(*schema)});
    }
    if (const auto rules = worldProbe<std::int64_t>(json, "ruleVersion");
        rules && *rules != WorldEcosystemState::currentRuleVersion) {
        return textTemplate::fill("海洋世界的规则版本 {0} 暂不支持", {std::to_string(*rules)});
    }
    return std::nullopt;
}

// Rethrowing is the way to look inside an exception_ptr. The pointer must not be null, since
// rethrowing a null one is undefined behaviour.
bool isUnsupportedVersion(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionStoreError& store) {
        return store.kind() == SessionStoreError::Kind::unsupportedVersion;
    } catch (...) {
        return false;
    }
}

} // namespace

// Partial views ----------------------------------------------------------------------------------------

std::int64_t SessionStore::checkVersions(std::string_view bytes)
{
    // Parses the whole text but judges the version alone, so passing here does not mean that the
    // record decodes.
    return versionOf(recordJson::parse(bytes));
}

// Bytes that do not parse give nullopt, the same answer as a header without a problem.
std::optional<std::string> SessionStore::worldHeaderProblem(std::string_view bytes)
{
    try {
        return headerProblem(recordJson::parse(bytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Does not check the version, which lets load name the writer of a record whose format it refuses.
std::optional<WrittenBy> SessionStore::writtenBy(std::string_view bytes)
{
    try {
        const kit::Json json = recordJson::parse(bytes);
        return kit::JsonReader(json).optional<WrittenBy>("writtenBy");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

SessionStore::BackupFacts SessionStore::backupFacts(std::string_view bytes)
{
    return backupFacts(bytes, hash(bytes));
}

// Facts are looked up by content hash, first among those noted for written primaries, then in the
// cache. Because the key stands for the bytes themselves, an entry does not go stale when a backup
// file is replaced or renamed. The key must be the hash of these same bytes, or the wrong facts
// are stored under it.
SessionStore::BackupFacts SessionStore::backupFacts(std::string_view bytes, const std::string& key)
{
    for (const auto& [digest, facts] : writtenPrimaryFacts_) {
        if (digest == key) {
            return facts;
        }
    }
    if (const auto found = backupFactsCache_.find(key); found != backupFactsCache_.end()) {
        return found->second;
    }
    BackupFacts facts;
    try {
        const kit::Json json = recordJson::parse(bytes);
        // The version and the date have a try of their own, so a record without a readable
        // schemaVersion can still report its lastUpdated.
        try {
            facts.version = kit::JsonReader(json).required<std::int64_t>("schemaVersion");
        } catch (const std::exception&) {
        }
        facts.worldHeaderProblem = headerProblem(json).has_value();
        try {
            facts.lastUpdated = kit::JsonReader(json).required<kit::Date>("lastUpdated");
        } catch (const std::exception&) {
        }
    } catch (const std::exception&) {
    }
    // Failures are cached too: bytes that do not parse keep the default facts and are not parsed
    // again on the next call.
    backupFactsCache_[key] = facts;
    return facts;
}

// World checks -----------------------------------------------------------------------------------------

std::optional<std::string> SessionStore::worldProblem(const WorldEcosystemState& world)
{
    // The version checks come before the director is built so that the message can name the
    // number; the director's refusal yields just the general sentence.
    if (world.schemaVersion != WorldEcosystemState::currentSchemaVersion) {
        return textTemplate::fill("海洋世界的记录格式版本 {0} 暂不支持",
                                  {std::to_string(world.schemaVersion)});
    }
    if (world.ruleVersion != WorldEcosystemState::currentRuleVersion) {
        return textTemplate::fill("海洋世界的规则版本 {0} 暂不支持", {std::to_string(world.ruleVersion)});
    }
    try {
        // Building the director is the test of a sea: it checks the whole state and refuses anything
        // unsound. The director itself is not kept.
        const WorldDirector director(world);
    } catch (const std::exception&) {
        return std::string("海洋世界的记录没有通过校验");
    }
    return std::nullopt;
}

// A seed that could still be read is kept, so the new sea grows from the old one's seed. The
// returned seed is filled in on both paths, which is why decodeDocument may dereference it
// unchecked.
SessionStore::WorldReset SessionStore::worldReset(const std::string& problem,
                                                  std::optional<std::uint64_t> seed, std::string_view bytes)
{
    WorldReset reset;
    reset.notice = textTemplate::fill(worldResetSuffix, {problem});
    if (!seed) {
        // The same bytes always give the same sea.
        const kit::Sha256::Digest digest = kit::Sha256::hash(bytes);
        std::uint64_t value = 0;
        // Folds the first eight digest bytes with byte 0 as the least significant. A digest
        // starting 01 02 followed by six zero bytes gives 0x0201, or 513. Building the value by
        // shifts makes it independent of the machine's byte order.
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) | digest[static_cast<std::size_t>(i)];
        }
        seed = value;
    }
    reset.seed = seed;
    return reset;
}

WorldEcosystemState SessionStore::freshWorld(std::uint64_t seed)
{
    // The limits are fixed here, so the seed is the one thing that differs between two new seas.
    return WorldDirector::founded(seed, WorldDirectorLimits(36, 3, 30, 240, 480));
}

// Decoding ---------------------------------------------------------------------------------------------

SessionStore::DecodedRecord SessionStore::decode(std::string_view bytes)
{
    return decodeRecord(bytes, true);
}

// Answers whether decodeRecord gets through without reading the history into memory. A sea that
// would be reset or a day file that cannot be read still gives true, since both are noted in the
// result rather than thrown; a malformed day reference gives false.
bool SessionStore::decodes(std::string_view bytes)
{
    try {
        decodeRecord(bytes, false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

SessionStore::DecodedRecord SessionStore::decodeRecord(std::string_view bytes, bool hydrateHistory,
                                                       const std::unordered_set<std::string>* alreadyVerified)
{
    const kit::Json json = recordJson::parse(bytes);
    // Called for its exception: an unsupported version must surface before decoding, where a
    // changed layout would otherwise look like damage.
    versionOf(json);

    DecodedRecord result;
    decodeDocument(json, bytes, result);
    // Has to run before the references are cleared below, because they are its list of files to
    // read.
    readHistory(result, hydrateHistory, alreadyVerified);
    if (hydrateHistory) {
        hydrateDays(result);
    }
    // In memory the history is whole; the next save's archive pass rebuilds the references.
    result.snapshot.archiveReferences.clear();
    return result;
}

void SessionStore::decodeDocument(const kit::Json& json, std::string_view bytes, DecodedRecord& result)
{
    // Kept for the retry below: if leaving out the sea does not help, the caller gets this first
    // error, which describes the record as it was stored.
    std::exception_ptr firstError;
    try {
        result.snapshot = kit::fromJson<SessionSnapshot>(json);
    } catch (const std::exception&) {
        firstError = std::current_exception();
    }
    if (!firstError) {
        if (result.snapshot.ecosystem) {
            // The document decoded, but its sea may still be refused. Only the sea is replaced
            // then, and worldReset being set tells the opening step to keep a copy of the original
            // bytes.
            if (auto problem = worldProblem(*result.snapshot.ecosystem)) {
                result.worldReset = worldReset(*problem, result.snapshot.ecosystem->seed, bytes);
                result.snapshot.ecosystem = freshWorld(*result.worldReset->seed);
            }
        }
        return;
    }
    // A sea that cannot be read costs the sea, never the user's days: try once more without it.
    if (!json.is_object() || !json.contains("ecosystem")) {
        std::rethrow_exception(firstError);
    }
    kit::Json withoutWorld = json;
    // Erased from a copy, because the seed and header probes below still need the sea in the
    // original json.
    withoutWorld.erase("ecosystem");
    try {
        result.snapshot = kit::fromJson<SessionSnapshot>(withoutWorld);
    } catch (const std::exception&) {
        std::rethrow_exception(firstError);
    }
    // The typed sea is not available on this path, so the seed comes from the raw JSON. If it
    // cannot be read either, worldReset derives one from the bytes.
    const std::optional<std::uint64_t> seed = worldProbe<std::uint64_t>(json, "seed");
    const std::string problem = headerProblem(json).value_or("海洋世界的记录无法读取");
    result.worldReset = worldReset(problem, seed, bytes);
    result.snapshot.ecosystem = freshWorld(*result.worldReset->seed);
}

void SessionStore::readHistory(DecodedRecord& result, bool hydrateHistory,
                               const std::unordered_set<std::string>* alreadyVerified)
{
    // History: every referenced day file is read back in. A reference that breaks the naming rules
    // makes the whole record unreadable; a day file that cannot be read only makes its day unavailable.
    for (const LifeArchiveReference& reference : result.snapshot.archiveReferences) {
        // All references are checked in a pass of their own, so a bad name in the last one stops
        // the decode before any day file has been opened.
        if (!isValidReference(reference)) {
            throw SessionStoreError::unreadableFile(url_, "日归档引用格式无效");
        }
    }
    for (const LifeArchiveReference& reference : result.snapshot.archiveReferences) {
        if (!hydrateHistory) {
            // Checking only: the day must read, nothing is copied.
            if (alreadyVerified && alreadyVerified->contains(reference.fileName)) {
                continue;
            }
            try {
                verifiedArchive(reference);
            } catch (const std::exception&) {
                result.unavailable.push_back(UnavailableArchive{reference, std::nullopt});
            }
            continue;
        }
        try {
            result.days.push_back(ArchivedDay{readArchive(reference), reference});
        } catch (const std::exception&) {
            UnavailableArchive entry{reference, std::nullopt};
            // Reads the raw bytes of a day that failed to open, so that they can be kept. If this
            // read fails as well, as for a file that is gone, damagedBytes stays empty and the
            // reference alone is recorded.
            try {
                entry.damagedBytes = readSteadily(historyURL() / reference.fileName);
            } catch (const std::exception&) {
            }
            result.unavailable.push_back(std::move(entry));
        }
    }
}

void SessionStore::hydrateDays(DecodedRecord& result)
{
    // A day with several files (one that was missing for a while kept beside the newer one written
    // meanwhile) is one day: its versions are joined by record identity, the earlier reference's
    // version of a record both hold first, so nothing shows twice.
    std::map<std::string, std::size_t> versionsOfDay;
    for (const ArchivedDay& day : result.days) {
        ++versionsOfDay[day.reference.dayKey];
    }
    std::map<std::string, LifeDayArchive> joined;
    for (const ArchivedDay& day : result.days) {
        // A day with one file goes straight into the snapshot; one with several waits until its
        // versions are joined. With files A and B for one day and C for another, C is hydrated at
        // once, A starts the joined entry and B is merged into it, then that entry is hydrated
        // once after the loop.
        if (versionsOfDay[day.reference.dayKey] == 1) {
            hydrate(result.snapshot, day.day);
            continue;
        }
        // try_emplace leaves an existing entry alone, so the earliest reference supplies the base
        // that later versions are joined to.
        const auto [entry, isFirst] = joined.try_emplace(day.reference.dayKey, day.day);
        if (!isFirst) {
            joinDay(entry->second, day.day);
        }
    }
    for (const auto& [key, day] : joined) {
        hydrate(result.snapshot, day);
    }
    // Sorting comes last because joined days are added after the single ones, whatever their
    // dates.
    sortHistory(result.snapshot);
}

// Opening the record -----------------------------------------------------------------------------------

std::optional<SessionSnapshot> SessionStore::load()
{
    // The block lasts for the life of this object: loading again does not lift it, and the caller
    // needs a new store.
    if (writesBlocked_) {
        throw SessionStoreError::writesBlocked(url_);
    }
    // Cleared before any reading, so a load that fails or recovers from an older copy does not
    // leave bytes of an earlier primary behind as current.
    trustedPrimaryCheckpointBytes_.reset();
    unconfirmedPrimaryBytes_.reset();
    if (!isReadOnly_) {
        removeStaleTemporaries();
    }

    const bool anyRecordFile = fileSystem_->exists(url_) || fileSystem_->exists(backupURL(1)) ||
                               fileSystem_->exists(backupURL(2)) || fileSystem_->exists(backupURL(3));
    // With no primary, no backup and no daily snapshot there is nothing to lose: this is a new
    // store, and nullopt says so. A missing primary beside any older copy goes on to recovery
    // instead.
    if (!anyRecordFile && dailySnapshots(url_, now_(), *fileSystem_, calendar_.timeZone()).empty()) {
        hasCheckedExistingFile_ = true;
        return std::nullopt;
    }

    // Set on both ways to an empty decoded: by readPrimary when the file is missing, by the catch
    // below when decoding fails. The code after the openPrimary return relies on it not being
    // null.
    std::exception_ptr primaryError;
    std::optional<std::string> primary = readPrimary(primaryError);
    std::optional<DecodedRecord> decoded;
    if (primary) {
        try {
            decoded = decode(*primary);
        } catch (const std::exception&) {
            primaryError = std::current_exception();
        }
    }
    if (decoded) {
        return openPrimary(std::move(*primary), *decoded);
    }

    // Must come before the recovery. Opening an older backup here would put stale data in place of
    // a record that is merely too new to read.
    if (isUnsupportedVersion(primaryError)) {
        const std::optional<WrittenBy> writer = primary ? writtenBy(*primary) : std::nullopt;
        PersistenceLog::logger().error("primary is a future format written by " +
                                       (writer ? writer->appVersion : std::string("unknown")) + " (" +
                                       (writer ? writer->build : std::string("-")) + "); writes blocked");
        writesBlocked_ = true;
        std::rethrow_exception(primaryError);
    }
    if (std::optional<SessionSnapshot> recovered = recoverFromOlderCopy(primary)) {
        return recovered;
    }

    // Reached when no older copy could be opened either. Blocking keeps a later save from
    // replacing files that may still hold the user's data; the error describes the primary's
    // problem, not those of the backups.
    writesBlocked_ = true;
    PersistenceLog::logger().error("primary and backups unreadable; writes blocked");
    throw SessionStoreError::unreadableFile(url_, storeErrorText::describe(primaryError));
}

// Returns nullopt just for a file that does not exist, with the error handed back through missing.
// Other file errors leave as an exception, past the recovery in load.
std::optional<std::string> SessionStore::readPrimary(std::exception_ptr& missing)
{
    try {
        return readSteadily(url_);
    } catch (const kit::FileError& error) {
        if (error.code() != ENOENT) {
            // A primary that is there but cannot be read now is not a damaged one: showing an older
            // backup in its place would hide the newest record and block every save. The load fails
            // instead, nothing is copied or written, and the next load reads it again.
            PersistenceLog::logger().error("primary unreadable: " + storeErrorText::label(error) +
                                           "; nothing taken in its place");
            throw SessionStoreError::unreadableFile(url_, storeErrorText::describe(error));
        }
        missing = std::current_exception();
    }
    return std::nullopt;
}

// The primary reads ------------------------------------------------------------------------------------

SessionSnapshot SessionStore::openPrimary(std::string primary, DecodedRecord& decoded)
{
    // Copies of what the load replaces are taken now; when one of them cannot be written, the primary
    // still counts as readable (falling back to an older backup would hide the user's newest record),
    // but nothing may be written over it until the copy exists: writes are blocked and a fresh store
    // tries again.
    std::vector<std::string> notices;
    std::optional<std::string> copyFailure;
    if (decoded.worldReset) {
        notices.push_back(decoded.worldReset->notice);
        // Each copy has its own try, so one that fails does not keep the others from being
        // attempted.
        try {
            preserveWorld(primary);
        } catch (const std::exception& error) {
            noteCopyFailure(copyFailure, error);
        }
    }
    for (std::string& notice : isolatePrimaryDays(decoded, copyFailure)) {
        notices.push_back(std::move(notice));
    }
    rememberLoadedDays(decoded.days);
    loadedWrittenBy_ = writtenBy(primary);

    // Taken before the snapshot's version is overwritten further down; the copy's name, the notice
    // and the log line need the stored one.
    const std::int64_t version = decoded.snapshot.schemaVersion;
    if (version != SessionSnapshot::currentSchemaVersion) {
        try {
            preserve(primary, "migration-v" + std::to_string(version));
            notices.push_back(version == 4 ? "已移除旧版星球联动字段并保留原文件副本；生活记录不变。"
                                           : "已读取旧版记录并保留迁移前备份；后续保存使用版本 3。");
        } catch (const std::exception& error) {
            noteCopyFailure(copyFailure, error);
        }
    }
    // The snapshot is still returned after this, so the user sees the newest record while saving
    // is stopped.
    if (copyFailure) {
        writesBlocked_ = true;
        notices.push_back(SessionStoreError::writesBlocked(url_).description());
        PersistenceLog::logger().error("primary readable but its bytes could not be kept; writes blocked: " +
                                       *copyFailure);
    }
    if (!notices.empty()) {
        recoveryNotices_ = std::move(notices);
    }
    worldWasReset_ = decoded.worldReset.has_value();
    PersistenceLog::logger().notice("loaded primary schema " + std::to_string(version) + " worldReset " +
                                    (worldWasReset_ ? "true" : "false"));
    recoveredCorruptPrimary_ = false;
    recoveredOriginalBytes_.reset();
    hasCheckedExistingFile_ = true;
    // Moved last, since preserveWorld, writtenBy and preserve above all read these bytes.
    trustedPrimaryCheckpointBytes_ = std::move(primary);
    decoded.snapshot.schemaVersion = SessionSnapshot::currentSchemaVersion;
    return std::move(decoded.snapshot);
}

void SessionStore::noteCopyFailure(std::optional<std::string>& copyFailure, const std::exception& error)
{
    // The first failure is kept and later ones are dropped; one is enough to block writes, and the
    // log line has room for one cause.
    if (!copyFailure) {
        copyFailure = storeErrorText::label(error) + ": " + error.what();
    }
}

// Covers the days that were read successfully; isolateUnavailableDays receives them apart from the
// unavailable ones.
std::vector<LifeArchiveReference> SessionStore::readReferences(const DecodedRecord& record)
{
    std::vector<LifeArchiveReference> references;
    for (const ArchivedDay& day : record.days) {
        references.push_back(day.reference);
    }
    return references;
}

std::vector<std::string> SessionStore::isolatePrimaryDays(DecodedRecord& decoded,
                                                          std::optional<std::string>& copyFailure)
{
    try {
        return isolateUnavailableDays(decoded.unavailable, decoded.snapshot, readReferences(decoded));
    } catch (const std::exception& error) {
        noteCopyFailure(copyFailure, error);
        // Every day that could not be read stays referenced, as it was in the file.
        unavailableArchiveReferences_.clear();
        unavailableArchiveDays_.clear();
        missingArchiveDays_.clear();
        for (const UnavailableArchive& entry : decoded.unavailable) {
            unavailableArchiveReferences_.push_back(entry.reference);
            unavailableArchiveDays_.push_back(entry.reference.dayKey);
        }
        return {textTemplate::fill("{0} 的日归档暂时无法读取，原文件已保留；其余记录照常读写。",
                                   {textTemplate::join(unavailableArchiveDays_, "、")})};
    }
}

// Caches a day only when exactly one of the loaded references names it. With two files for a day
// neither holds the whole of it, since hydrateDays joined them in memory, so neither can stand for
// what is on disk.
void SessionStore::rememberLoadedDays(const std::vector<ArchivedDay>& days)
{
    std::map<std::string, int> referencesPerDay;
    for (const ArchivedDay& day : days) {
        ++referencesPerDay[day.reference.dayKey];
    }
    for (const ArchivedDay& day : days) {
        if (referencesPerDay[day.reference.dayKey] == 1) {
            LifeDayArchive unstamped = day.day;
            // The stamp is removed from the copy, so the cached entry holds the day's content
            // without its writer; days itself is left unchanged.
            unstamped.writtenBy.reset();
            archiveWriteCache_[day.reference.dayKey] = ArchivedDay{std::move(unstamped), day.reference};
        }
    }
}

// The primary does not read: an older copy in its place --------------------------------------------------

struct SessionStore::RecoveryCandidate {
    // Where to read the copy. The file need not exist, because a candidate that cannot be read is
    // skipped.
    std::filesystem::path url;
    // Shown to the user if this candidate is the one opened; it is composed up front, while the
    // index or day of the source is at hand.
    std::string notice;
};

// The order is the order of preference: backups 1 to 3, then the daily snapshots as dailySnapshots
// lists them. recoverFromOlderCopy takes the first that decodes.
std::vector<SessionStore::RecoveryCandidate> SessionStore::recoveryCandidates() const
{
    std::vector<RecoveryCandidate> candidates;
    for (int index = 1; index <= 3; ++index) {
        candidates.push_back(
            {backupURL(index),
             textTemplate::fill("主记录损坏或缺失，已从第 {0} 份经过校验的备份恢复；原始文件已保留。",
                                {std::to_string(index)})});
    }
    for (const DailySnapshot& snapshot : dailySnapshots(url_, now_(), *fileSystem_, calendar_.timeZone())) {
        candidates.push_back(
            {snapshot.url, textTemplate::fill("主记录损坏或缺失，已从 {0} 的每日备份恢复；原始文件已保留。",
                                              {snapshot.dayKey})});
    }
    return candidates;
}

// An empty result means that no candidate could be used, and load then blocks writes. An exception
// means that the search was ended on purpose.
std::optional<SessionSnapshot> SessionStore::recoverFromOlderCopy(const std::optional<std::string>& primary)
{
    for (const RecoveryCandidate& candidate : recoveryCandidates()) {
        std::string bytes;
        try {
            bytes = readSteadily(candidate.url);
        } catch (const std::exception&) {
            continue;
        }
        std::optional<DecodedRecord> record;
        try {
            record = decode(bytes);
        } catch (const SessionStoreError& error) {
            // An unsupported version ends the search instead of moving on to the next candidate:
            // going further back would pass over a copy that is intact but unreadable to this
            // program.
            if (error.kind() == SessionStoreError::Kind::unsupportedVersion) {
                writesBlocked_ = true;
                throw;
            }
            continue;
        } catch (const std::exception&) {
            continue;
        }
        // Outside the try blocks, so a failure to keep the damaged files reaches the caller and is
        // not mistaken for an unusable candidate.
        return openRecovered(candidate, primary, bytes, *record);
    }
    return std::nullopt;
}

// Stricter than openPrimary: if any copy fails, the load itself fails. The copies come before the
// members that announce a recovery are set, so a failure does not leave the store claiming one.
SessionSnapshot SessionStore::openRecovered(const RecoveryCandidate& candidate,
                                            const std::optional<std::string>& primary,
                                            const std::string& bytes, DecodedRecord& record)
{
    std::vector<std::string> dayNotices;
    try {
        // Empty when the primary was missing, in which case there are no damaged bytes to keep.
        // Otherwise they are copied under the "corrupt" label.
        if (primary) {
            preserve(*primary, "corrupt");
        }
        // The bytes kept here are those of the older copy being opened, since that is the text
        // being migrated, not the damaged primary.
        if (record.snapshot.schemaVersion != SessionSnapshot::currentSchemaVersion) {
            preserve(bytes, "migration-v" + std::to_string(record.snapshot.schemaVersion));
        }
        if (record.worldReset) {
            preserveWorld(bytes);
        }
        dayNotices = isolateUnavailableDays(record.unavailable, record.snapshot, readReferences(record));
    } catch (const std::exception& error) {
        writesBlocked_ = true;
        throw SessionStoreError::unreadableFile(
            url_, textTemplate::fill("无法保留损坏文件：{0}", {storeErrorText::describe(error)}));
    }

    record.snapshot.schemaVersion = SessionSnapshot::currentSchemaVersion;
    recoveredCorruptPrimary_ = true;
    // Holds the damaged primary's bytes, or nothing if the file was missing, so
    // recoveredCorruptPrimary_ can be true while this is empty.
    recoveredOriginalBytes_ = primary;
    hasCheckedExistingFile_ = true;
    // Assignment drops notices from an earlier load; the source of the recovery comes first, then
    // the sea, then the days.
    recoveryNotices_ = {candidate.notice};
    if (record.worldReset) {
        recoveryNotices_.push_back(record.worldReset->notice);
    }
    recoveryNotices_.insert(recoveryNotices_.end(), dayNotices.begin(), dayNotices.end());
    worldWasReset_ = record.worldReset.has_value();
    PersistenceLog::logger().error("primary unreadable; recovered from a verified backup");
    return std::move(record.snapshot);
}

} // namespace tessavin
