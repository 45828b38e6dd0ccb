#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/records/LifeArchiveReference.hpp"
#include "tessavin/records/LifeDayArchive.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "tessavin/store/DataDirectoryLock.hpp"
#include "tessavin/store/UnavailableArchive.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <string_view>
#include <utility>
#include <vector>

namespace tessavin {

struct VelmoraInstance;

/// The one reader and writer of the user's record files. One store serves one primary record file;
/// every other file lies in the primary's folder, named from the primary's stem (`session` for
/// `session.json`):
///
///     <stem>.backup-1.json … <stem>.backup-3.json      rotating backups
///     snapshots/<yyyy-mm-dd>.json                       one daily snapshot per local date
///     <stem>.conflict-<yyyy-mm-ddThhmmss>-<id8>.json    the window's record next to a changed primary
///     <stem>.<reason>-<hash16>.json                     preserved bytes, never overwritten
///     life-history/<dayKey>-<sha256>.json               one file per version of a past day
///     life-history/quarantine/<dayKey>-<hash16>.json    bytes found in a day file's place that did not match
///     .velmora.lock                                     the writer lock
///
/// No byte the user once had is lost: before the store acts on bytes it cannot use as they stand, it
/// keeps a copy; a read-only store (another instance writes, or the lock could not be taken) writes
/// nothing at all. Every file is written atomically, folders 0700 and files 0600.
///
/// Not safe for concurrent use: the writer calls it from one serial queue.
class SessionStore {
  public:
    using Clock = std::function<kit::Date()>;

    /// One daily snapshot file as listed; identified by its day key.
    struct DailySnapshot {
        std::string dayKey;
        std::filesystem::path url;
        std::optional<kit::Date> lastUpdated;

        const std::string& id() const { return dayKey; }
        friend bool operator==(const DailySnapshot&, const DailySnapshot&) = default;
    };

    /// What validates a cached read of a history file: its size (-1 when unknown) and modification date.
    struct ArchiveStamp {
        std::int64_t size = -1;
        std::optional<kit::Date> modified;
        friend bool operator==(const ArchiveStamp&, const ArchiveStamp&) = default;
    };

    /// A history file known to be on disk, with its content.
    struct ArchivedDay {
        LifeDayArchive day;
        LifeArchiveReference reference;
    };

    struct ReadArchive {
        ArchiveStamp stamp;
        LifeDayArchive day;
    };

    /// Minimum content age in seconds before backup tier 1, 2 or 3 is refreshed (0 for other indices).
    static double backupTierAge(int index);
    static constexpr int dailySnapshotRetention = 14;
    /// How far a daily snapshot may lie in the future before it is listed as suspect.
    static constexpr double futureSnapshotAllowance = 86400;
    static constexpr std::string_view historyFolderName = "life-history";
    static constexpr std::string_view quarantineFolderName = "quarantine";
    static constexpr std::string_view snapshotsFolderName = "snapshots";

    /// Nothing is read or locked. `now` defaults to the system clock, the file system to the real one,
    /// the calendar (local dates in file names, the day of a world event) to the user's zone.
    explicit SessionStore(std::filesystem::path url, Clock now = {},
                          std::shared_ptr<kit::FileSystem> fileSystem = nullptr,
                          std::optional<kit::Calendar> calendar = std::nullopt);
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    /// The record file of `instance` (the running one, decided by the program): its data folder's
    /// `session.json`, or the path the environment gives for it.
    static std::filesystem::path defaultURL(const VelmoraInstance& instance);

    // Writer lock ----------------------------------------------------------------------------------

    /// Takes the data folder's writer lock; true when this store may write. Only another process that
    /// really holds the lock makes the store read-only (answer false). A lock file that cannot be made
    /// or opened (another owner, a read-only attribute) leaves the store writing without the lock, as
    /// the only writer: the byte comparison before every write and the conflict copies still keep a
    /// second writer's work.
    bool claimWriterLock();
    /// A fresh store on the same file that shares this store's lock (and its read-only state).
    std::unique_ptr<SessionStore> reopened() const;
    /// The call the writer lock takes the lock with (the system's `flock` unless set), so a mount whose
    /// locks fail can be stood in for.
    void setLockCall(DataDirectoryLock::LockCall lockCall) { lockCall_ = std::move(lockCall); }

    // Names ----------------------------------------------------------------------------------------

    const std::filesystem::path& url() const { return url_; }
    /// "<stem>.backup-<index>.json" beside the primary.
    std::filesystem::path backupURL(int index) const;
    std::filesystem::path snapshotsURL() const { return snapshotsDirectory(url_); }
    static std::filesystem::path snapshotsDirectory(const std::filesystem::path& primary);
    std::filesystem::path historyURL() const;
    std::filesystem::path quarantineURL() const;
    /// "<stem>.<suffix>-<first 16 hex digits of the bytes' SHA-256>.json" beside the primary.
    std::filesystem::path preservationURL(std::string_view bytes, std::string_view suffix) const;
    /// "<stem>.conflict-<local date and compact time>-<first 8 characters of the id>.json".
    std::filesystem::path conflictCopyName(kit::Date now, const kit::UUID& id) const;
    /// The file a reference names in "life-history"; none for a reference that breaks the naming rules,
    /// so no name taken from a file can lead out of the folder.
    std::optional<std::filesystem::path> archiveURL(const LifeArchiveReference& reference) const;

    // Daily snapshots ------------------------------------------------------------------------------

    /// The snapshot files beside `primary` (names "yyyy-mm-dd.json" only): newest date first, then the
    /// suspect ones (dated beyond now + `futureSnapshotAllowance`) in the same order. Never fails.
    static std::vector<DailySnapshot> dailySnapshots(const std::filesystem::path& primary, kit::Date now);
    static std::vector<DailySnapshot> dailySnapshots(const std::filesystem::path& primary, kit::Date now,
                                                     const kit::FileSystem& fileSystem,
                                                     const kit::TimeZone& zone);
    /// A file's "lastUpdated", else its modification date when it reads but has none, else none.
    std::optional<kit::Date> contentDate(const std::filesystem::path& file) const;

    // Public values --------------------------------------------------------------------------------

    const std::vector<std::string>& recoveryNotices() const { return recoveryNotices_; }
    /// The notices joined with line feeds; none when there are none.
    std::optional<std::string> recoveryNotice() const;
    bool worldWasReset() const { return worldWasReset_; }
    const std::vector<std::string>& unavailableArchiveDays() const { return unavailableArchiveDays_; }
    bool isReadOnly() const { return isReadOnly_; }
    bool isWriteBlocked() const { return writesBlocked_; }
    const std::optional<std::string>& trustedPrimaryCheckpointBytes() const
    {
        return trustedPrimaryCheckpointBytes_;
    }
    const std::optional<std::filesystem::path>& conflictCopyURL() const { return conflictCopyURL_; }
    const std::optional<WrittenBy>& provenance() const { return provenance_; }
    void setProvenance(std::optional<WrittenBy> provenance) { provenance_ = std::move(provenance); }
    /// The provenance header of the primary as the last load that took the primary found it; none when it
    /// had none or it did not decode. A load that recovers from a backup leaves it as it was.
    const std::optional<WrittenBy>& loadedWrittenBy() const { return loadedWrittenBy_; }
    const std::shared_ptr<DataDirectoryLock>& writerLock() const { return writerLock_; }

    // Encoding and preserved bytes -----------------------------------------------------------------

    /// The store's encoder: compact JSON, keys sorted, dates as ISO 8601 texts.
    static std::string encode(const kit::Json& value);
    /// The record file's bytes for a document: the document with this store's provenance.
    std::string encodeRecord(const SessionSnapshot& document) const;
    /// SHA-256 as 64 lower-case hexadecimal digits.
    static std::string hash(std::string_view bytes);
    /// Keeps the bytes as "<stem>.<suffix>-<hash16>.json" unless that name exists; nothing on a
    /// read-only store. A failed write is thrown.
    void preserve(std::string_view bytes, std::string_view suffix);
    /// Keeps world bytes once: nothing when a "world-preserved-<any date>-<hash16>" copy exists, else a
    /// copy dated with today's local date. Nothing on a read-only store; a failed listing is thrown.
    void preserveWorld(std::string_view bytes);

    // Per-day history ------------------------------------------------------------------------------

    /// "dddd-dd-dd" (ASCII digits).
    static bool isDayKey(std::string_view text);
    /// A day key, 64 lower-case hex digits and exactly "<dayKey>-<sha256>.json" as the file name.
    static bool isValidReference(const LifeArchiveReference& reference);

    /// Splits the past days out of a document into their history files and returns the document to
    /// write, with the references rebuilt. The caller's document is not changed. Throws the first
    /// failure; throws `readOnly` on a read-only store before touching anything.
    SessionSnapshot archive(const SessionSnapshot& snapshot);
    /// The verified content of the file a reference names (cached by size and modification date).
    LifeDayArchive readArchive(const LifeArchiveReference& reference);
    /// Keeps mismatching bytes of a day file as "quarantine/<dayKey>-<hash16>.json", once.
    void quarantine(std::string_view bytes, const std::string& dayKey);
    /// Handles the days the load could not read, on the decoded document: restores a damaged or
    /// missing day from an older file that a backup names, keeps the others referenced, and returns
    /// the notices. `readReferences` are the references whose days the document already holds; a
    /// backup's reference among them is not merged a second time.
    std::vector<std::string>
    isolateUnavailableDays(const std::vector<UnavailableArchive>& unavailable, SessionSnapshot& snapshot,
                           const std::vector<LifeArchiveReference>& readReferences = {});
    /// Appends a day's records to the document (its task list as an archived day when it has one).
    static void hydrate(SessionSnapshot& snapshot, const LifeDayArchive& day);
    /// Adds to one version of a day the records of another version that it does not hold, by record
    /// identity (a round's, task's or event's id, a review's day); a record both hold stays as `into`
    /// has it.
    static void joinDay(LifeDayArchive& into, const LifeDayArchive& other);
    /// Stable ascending order of the history lists: rounds by start, reviews by day, life and world
    /// events by date, archived days by day.
    static void sortHistory(SessionSnapshot& snapshot);

    // Loading --------------------------------------------------------------------------------------

    /// The sea of a record replaced by a fresh one, with the notice that tells the user.
    struct WorldReset {
        std::string notice;
        std::optional<std::uint64_t> seed;
    };

    /// The full read of one record file: the document with its past days read back in.
    struct DecodedRecord {
        SessionSnapshot snapshot;
        std::optional<WorldReset> worldReset;
        std::vector<UnavailableArchive> unavailable;
        std::vector<ArchivedDay> days; ///< one per history file read, in reference order
    };

    /// Opens the record: the primary, else backups 1–3, else the daily snapshots, newest first. None
    /// when the folder holds no record at all. Older versions are migrated after a preservation copy;
    /// a version this program cannot read blocks all writes of this store.
    std::optional<SessionSnapshot> load();
    /// Reads one record file whole (versions, document, world check, history files).
    DecodedRecord decode(std::string_view bytes);
    /// The record's "schemaVersion", accepted from 1 to 4; `unsupportedVersion` otherwise, a decoding
    /// error when it is missing or not an integer.
    static std::int64_t checkVersions(std::string_view bytes);
    /// Why a stored sea cannot be used (versions, or the director refuses it); none when it can.
    static std::optional<std::string> worldProblem(const WorldEcosystemState& world);
    /// Why the sea of raw record bytes cannot be used, judged by its version keys alone.
    static std::optional<std::string> worldHeaderProblem(std::string_view bytes);
    /// The reset for a problem; without a seed, the first 8 bytes of the bytes' SHA-256, little-endian.
    static WorldReset worldReset(const std::string& problem, std::optional<std::uint64_t> seed,
                                 std::string_view bytes);
    /// The provenance header of record bytes; none when absent or malformed.
    static std::optional<WrittenBy> writtenBy(std::string_view bytes);
    /// The fresh sea that replaces an unusable one.
    static WorldEcosystemState freshWorld(std::uint64_t seed);

    bool hasCheckedExistingFile() const { return hasCheckedExistingFile_; }
    bool recoveredCorruptPrimary() const { return recoveredCorruptPrimary_; }
    const std::optional<std::string>& recoveredOriginalBytes() const { return recoveredOriginalBytes_; }

    // Saving ---------------------------------------------------------------------------------------

    /// Writes the record: guards, world check, comparison of the primary with the bytes this store
    /// trusts (a changed primary gets a conflict copy and `primaryChanged`), backup guard, history
    /// files, verification, backup tiers, primary, daily snapshot. With `expectedPrimaryBytes` the
    /// primary must hold exactly those bytes throughout (`recoveryFileChanged` otherwise).
    void save(const SessionSnapshot& document,
              const std::optional<std::string>& expectedPrimaryBytes = std::nullopt);
    /// Replaces the primary with a daily snapshot (the primary's bytes kept first) and loads it.
    SessionSnapshot restore(const std::filesystem::path& snapshot);
    /// Makes the store trust only these primary bytes (none: no primary) from now on. A writer that
    /// took the lock after running read-only passes the bytes it last read, so a record that another
    /// instance changed in between is never overwritten by the older window's document.
    void trustPrimaryBytes(std::optional<std::string> bytes)
    {
        trustedPrimaryCheckpointBytes_ = std::move(bytes);
    }

    const std::map<std::string, ArchivedDay>& archiveWriteCache() const { return archiveWriteCache_; }
    const kit::FileSystem& fileSystem() const { return *fileSystem_; }
    const kit::Calendar& calendar() const { return calendar_; }
    kit::Date now() const { return now_(); }

  private:
    /// What the save needs to know of a backup tier's bytes, kept by their hash between saves.
    struct BackupFacts {
        std::optional<std::int64_t> version; ///< none: the version header does not read
        bool worldHeaderProblem = false;
        std::optional<kit::Date> lastUpdated;
    };

    /// The verified content of a history file, as the read cache holds it (valid until the next read).
    const LifeDayArchive& verifiedArchive(const LifeArchiveReference& reference);
    /// `decode`, with the past days merged into the document or only checked to read. Day files named
    /// in `alreadyVerified` were verified a moment ago and are not checked again.
    DecodedRecord decodeRecord(std::string_view bytes, bool hydrateHistory,
                               const std::unordered_set<std::string>* alreadyVerified = nullptr);
    /// The bytes decode (every history file they name reads or is known unavailable).
    bool decodes(std::string_view bytes);
    /// The document of a record with its sea checked; an unreadable sea is replaced by a fresh one.
    void decodeDocument(const kit::Json& json, std::string_view bytes, DecodedRecord& result);
    /// Reads (or with `hydrateHistory` false, only checks) every day file the document references.
    void readHistory(DecodedRecord& result, bool hydrateHistory,
                     const std::unordered_set<std::string>* alreadyVerified);
    /// Merges the days read into the document, joining a day's several versions into one.
    static void hydrateDays(DecodedRecord& result);
    /// The primary's bytes; none when it is missing (`missing` then holds why). Any other failure to
    /// read it is thrown.
    std::optional<std::string> readPrimary(std::exception_ptr& missing);
    /// Takes a primary that decodes: the copies of what the load replaces, the notices, the caches.
    SessionSnapshot openPrimary(std::string primary, DecodedRecord& decoded);
    /// Keeps the first failure to copy bytes aside, as the log line will name it.
    static void noteCopyFailure(std::optional<std::string>& copyFailure, const std::exception& error);
    static std::vector<LifeArchiveReference> readReferences(const DecodedRecord& record);
    /// `isolateUnavailableDays` for the primary: a failure keeps every unreadable day referenced.
    std::vector<std::string> isolatePrimaryDays(DecodedRecord& decoded,
                                                std::optional<std::string>& copyFailure);
    /// Seeds the write cache with the days that came from a single file each.
    void rememberLoadedDays(const std::vector<ArchivedDay>& days);
    /// A file the load tries in place of an unusable primary, with the notice that names it.
    struct RecoveryCandidate;
    /// Backups 1–3, then the daily snapshots newest first.
    std::vector<RecoveryCandidate> recoveryCandidates() const;
    /// The first older copy that decodes, taken in the primary's place; none when none does.
    std::optional<SessionSnapshot> recoverFromOlderCopy(const std::optional<std::string>& primary);
    SessionSnapshot openRecovered(const RecoveryCandidate& candidate,
                                  const std::optional<std::string>& primary, const std::string& bytes,
                                  DecodedRecord& record);

    BackupFacts backupFacts(std::string_view bytes);
    /// The same, for bytes whose hash the caller has already taken.
    BackupFacts backupFacts(std::string_view bytes, const std::string& digest);
    std::optional<kit::Date> backupContentDate(int index, const std::map<int, std::string>& backups);
    void requirePrimaryBytes(const std::string& expected) const;
    /// The guards before a save: expected primary bytes, read-only, a first load, blocked writes, version.
    void requireSavable(const SessionSnapshot& incoming,
                        const std::optional<std::string>& expectedPrimaryBytes);
    /// The document with a fresh sea when its own is rejected (the rejected one kept first); none when
    /// the sea is sound.
    std::optional<SessionSnapshot> replaceRejectedWorld(const SessionSnapshot& incoming);
    /// The primary's bytes when this store trusts them and they may be rotated; none when there is no
    /// primary or it is the damaged file the load recovered from. A primary changed by someone else gets
    /// a conflict copy and is thrown as `primaryChanged`.
    std::optional<std::string> primaryAsFound(const SessionSnapshot& document);
    /// The backups' bytes by tier, after refusing a newer format and keeping a sea this version rejects.
    std::map<int, std::string> guardBackups();
    /// Reads back the bytes about to become the record with every history file they name.
    DecodedRecord verifyBeforeWrite(const std::string& bytes);
    /// Moves the tiers on: day tier, hour tier from backup 1, then the current primary into backup 1.
    void rotateBackups(const std::string& current, const std::map<int, std::string>& backups);
    /// Writes the primary and remembers what the next saves need of its bytes.
    void commitPrimary(const SessionSnapshot& archived, const std::string& bytes,
                       const DecodedRecord& verified);

    void writeConflictCopy(const SessionSnapshot& document);
    void writeDailySnapshotIfPossible(std::string_view bytes);
    void rotateDayTier(std::optional<kit::Date> tierDate);
    const std::vector<DailySnapshot>& cachedDailySnapshots();
    /// Keeps the bytes of a backup tier that do not decode before the tier is overwritten.
    void keepUndecodableBackup(int index, const std::optional<std::string>& bytes);
    void writeBackup(int index, std::string_view bytes);
    /// Writes atomically; a failure reported after the new bytes landed (the read-back holds exactly
    /// them) counts as done and is only logged. Any other failure is thrown. When the read-back fails
    /// too, the outcome is unknown: for the primary the bytes are remembered, so the next save that
    /// finds them takes them for its own.
    void writeConfirmingLanded(const std::filesystem::path& path, std::string_view bytes);
    /// `writeNew` with the same landing check; bytes already at the path (EEXIST) count as kept.
    void writeNewConfirmingLanded(const std::filesystem::path& path, std::string_view bytes);
    /// Reads a file, trying again a few times when the read fails in a way that may pass (EIO, EINTR,
    /// EAGAIN), so one bad moment of the disk is not taken for an unreadable file.
    std::string readSteadily(const std::filesystem::path& path) const;
    std::optional<std::string> readIfPresent(const std::filesystem::path& path) const;
    /// Removes the hidden temporary files of atomic writes that a killed earlier process left in the
    /// store's folders: only names this writer makes, only ones older than this process.
    void removeStaleTemporaries();
    LifeArchiveReference writeDay(const LifeDayArchive& day);
    /// The records of one past day where they sit in the document the archive pass splits.
    struct PastDay;
    /// Appends the references of the past days (a file each, or the references a day whose file is still
    /// missing had), then those of the days still missing and of the files that could not be read.
    void referencePastDays(const std::map<std::string, PastDay>& days,
                           std::vector<LifeArchiveReference>& references);
    /// The reference for a past day: its file as last read or written when the day is unchanged and
    /// the file still verifies, else a newly written file.
    LifeArchiveReference referenceFor(const std::string& dayKey, const PastDay& day);
    /// The references of a day whose newest file was missing at the load; none for any other day.
    /// While the day holds what the load showed, they are the ones the record had. Once it changed, a
    /// file of the records changed or added since comes first, then the record's own references with
    /// the missing file, then the older file the day was shown from: joined by record identity in that
    /// order when the missing file reads again, its records join the day and only newer edits win.
    std::optional<std::vector<LifeArchiveReference>> stillMissingReferences(const std::string& dayKey,
                                                                            const PastDay& day);
    /// What the isolation of unavailable days gathers as it goes through them.
    struct DayIsolation;
    /// The valid day references the three backups hold: older versions a damaged or missing day may
    /// be shown from.
    std::vector<LifeArchiveReference> backupDayReferences();
    /// The day as the document's readable files of it hold it, joined; none when it has none.
    std::optional<LifeDayArchive> readVersionOf(const std::string& dayKey,
                                                const std::vector<LifeArchiveReference>& readReferences);
    /// Judges one unavailable day: quarantined and restored, shown while missing, or kept referenced.
    void isolateDay(const UnavailableArchive& entry, SessionSnapshot& snapshot, DayIsolation& isolation);
    /// Adds the first older version of the day that reads to the document (only the records `read`
    /// lacks when the document holds part of the day); the reference it came from, none when none read.
    std::optional<LifeArchiveReference> addOlderVersion(const LifeArchiveReference& reference,
                                                        const std::optional<LifeDayArchive>& read,
                                                        LifeDayArchive& shown, SessionSnapshot& snapshot,
                                                        DayIsolation& isolation);
    void rememberMissingDay(const LifeArchiveReference& reference, LifeDayArchive shown,
                            const std::vector<LifeArchiveReference>& readReferences,
                            std::optional<LifeArchiveReference> older);
    /// Joins the task lists of a day an older version added tasks to into the day's first list.
    static void joinTaskLists(SessionSnapshot& snapshot, const std::vector<std::string>& joinedDays);
    /// The records of a day that are not in `shown` as they are (added or changed), as a day of its own.
    static LifeDayArchive editsSince(const LifeDayArchive& day, const LifeDayArchive& shown);
    std::string stem() const;

    // Stored state, in the order the record store keeps it.
    std::filesystem::path url_;
    std::vector<std::string> recoveryNotices_;
    bool worldWasReset_ = false;
    std::vector<std::string> unavailableArchiveDays_;
    std::vector<LifeArchiveReference> unavailableArchiveReferences_;
    /// A day whose newest file was missing at the load, shown meanwhile from what could be read.
    struct MissingDay {
        LifeDayArchive shown;                      ///< the day as the load showed it
        LifeArchiveReference missing;              ///< the file that was missing
        std::vector<LifeArchiveReference> before;  ///< the record's read references of the day before it
        std::vector<LifeArchiveReference> after;   ///< … and after it
        std::optional<LifeArchiveReference> older; ///< an older file a backup names that added records
        bool reported = false;                     ///< the change was logged
    };
    /// Days whose referenced file was missing at the load, by day key.
    std::map<std::string, MissingDay> missingArchiveDays_;
    /// The day files the last archive pass reused after verifying them.
    std::unordered_set<std::string> reusedByLastArchive_;
    bool preservedIncomingWorld_ = false;
    std::optional<std::string> trustedPrimaryCheckpointBytes_;
    /// Bytes of a primary write whose outcome could not be read back: the next save trusts them when it
    /// finds them on disk.
    std::optional<std::string> unconfirmedPrimaryBytes_;
    bool writesBlocked_ = false;
    bool isReadOnly_ = false;
    std::shared_ptr<DataDirectoryLock> writerLock_;
    DataDirectoryLock::LockCall lockCall_;
    std::optional<std::filesystem::path> conflictCopyURL_;
    bool hasCheckedExistingFile_ = false;
    bool recoveredCorruptPrimary_ = false;
    std::optional<std::string> recoveredOriginalBytes_;
    std::shared_ptr<kit::FileSystem> fileSystem_;
    std::map<std::string, ArchivedDay> archiveWriteCache_;
    std::map<std::string, ReadArchive, std::less<>> archiveReadCache_;
    Clock now_;
    kit::Calendar calendar_;
    std::optional<WrittenBy> provenance_;
    std::optional<WrittenBy> loadedWrittenBy_;
    std::optional<std::vector<DailySnapshot>> snapshotCache_;
    /// Hashes of backup bytes known to decode (written by this store from verified bytes), by tier.
    std::map<int, std::string> decodableBackups_;
    /// Facts of the backup bytes the last save met, by the bytes' hash.
    std::map<std::string, BackupFacts> backupFactsCache_;
    /// Facts of the bytes of the last two primaries this store wrote, by hash: the next saves meet them
    /// as backup 1.
    std::vector<std::pair<std::string, BackupFacts>> writtenPrimaryFacts_;
};

} // namespace tessavin
