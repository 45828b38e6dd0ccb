#include "kit/foundation/FileError.hpp"
#include "kit/foundation/Iso8601.hpp"
#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/SteadyRead.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreErrorText.hpp"
#include "tessavin/store/TextTemplate.hpp"

#include <algorithm>
#include <cerrno>

// Writing the record. The store never writes over bytes it did not read or write itself (a primary
// changed by someone else gets a conflict copy), never rotates away a file this version cannot read,
// and keeps older states in three backup tiers (the previous save, about an hour, about a day) and one
// snapshot per calendar day, of which the newest fourteen stay.

namespace tessavin {

namespace {

// Another save of this store may not start until the previous one has finished; the writer's serial
// queue makes every call. Nothing here needs a lock of its own.

std::string describeForLog(const std::exception& error)
{
    return storeErrorText::label(error) + " " + std::to_string([&] {
               if (const auto* file = dynamic_cast<const kit::FileError*>(&error)) {
                   return file->code();
               }
               return 0;
           }());
}

} // namespace

std::optional<std::string> SessionStore::readIfPresent(const std::filesystem::path& path) const
{
    try {
        return readSteadily(path);
    } catch (const kit::FileError& error) {
        if (error.code() == ENOENT) {
            return std::nullopt;
        }
        throw;
    }
}

std::string SessionStore::readSteadily(const std::filesystem::path& path) const
{
    return kit::readSteadily(*fileSystem_, path);
}

void SessionStore::writeConfirmingLanded(const std::filesystem::path& path, std::string_view bytes)
{
    try {
        fileSystem_->writeAtomically(path, bytes);
    } catch (const kit::FileError& error) {
        // The rename may have put the new bytes in place before the folder's fsync failed (EIO), or
        // before the folder could be opened for it (EMFILE). Bytes that are there are the truth the
        // next save compares against; trusting the old ones would call our own write a stranger's.
        const std::exception_ptr failure = std::current_exception();
        std::optional<std::string> found;
        try {
            found = readSteadily(path);
        } catch (const std::exception&) {
            // Neither landed nor failed as far as anyone can tell: the save is reported as failed, and
            // the next one looks at the file before it judges who wrote it.
            if (path == url_) {
                unconfirmedPrimaryBytes_ = std::string(bytes);
            }
            PersistenceLog::logger().error("write outcome unknown; its read-back failed too: " +
                                           describeForLog(error));
            std::rethrow_exception(failure);
        }
        if (*found != bytes) {
            throw;
        }
        PersistenceLog::logger().error("write landed but reported failure; kept: " + describeForLog(error));
    }
}

void SessionStore::writeNewConfirmingLanded(const std::filesystem::path& path, std::string_view bytes)
{
    try {
        fileSystem_->writeNew(path, bytes);
    } catch (const kit::FileError& error) {
        if (error.code() == EEXIST) {
            return;
        }
        const std::exception_ptr failure = std::current_exception();
        std::optional<std::string> found;
        try {
            found = readSteadily(path);
        } catch (const std::exception&) {
            std::rethrow_exception(failure);
        }
        if (*found != bytes) {
            throw;
        }
        PersistenceLog::logger().error("copy landed but reported failure; kept: " + describeForLog(error));
    }
}

// Guards -----------------------------------------------------------------------------------------------

void SessionStore::requirePrimaryBytes(const std::string& expected) const
{
    try {
        const std::optional<kit::FileAttributes> attributes = fileSystem_->attributes(url_);
        if (attributes && attributes->isRegularFile && readSteadily(url_) == expected) {
            return;
        }
    } catch (const std::exception&) {
    }
    throw SessionStoreError::recoveryFileChanged(url_);
}

// Save -------------------------------------------------------------------------------------------------

void SessionStore::save(const SessionSnapshot& incoming,
                        const std::optional<std::string>& expectedPrimaryBytes)
{
    requireSavable(incoming, expectedPrimaryBytes);
    const std::optional<SessionSnapshot> fixed = replaceRejectedWorld(incoming);
    const SessionSnapshot& document = fixed ? *fixed : incoming;
    const std::optional<std::string> current = primaryAsFound(document);
    const std::map<int, std::string> backups = guardBackups();

    if (!fileSystem_->isDirectory(url_.parent_path())) {
        fileSystem_->createDirectories(url_.parent_path());
    }
    const SessionSnapshot archived = archive(document);
    const std::string bytes = encodeRecord(archived);
    const DecodedRecord verified = verifyBeforeWrite(bytes);
    if (expectedPrimaryBytes) {
        requirePrimaryBytes(*expectedPrimaryBytes);
    }

    if (current && *current == bytes) {
        trustedPrimaryCheckpointBytes_ = bytes;
        writeDailySnapshotIfPossible(bytes);
        return;
    }
    if (current) {
        rotateBackups(*current, backups);
    }

    if (expectedPrimaryBytes) {
        requirePrimaryBytes(*expectedPrimaryBytes);
    }
    commitPrimary(archived, bytes, verified);
    writeDailySnapshotIfPossible(bytes);
}

void SessionStore::requireSavable(const SessionSnapshot& incoming,
                                  const std::optional<std::string>& expectedPrimaryBytes)
{
    if (expectedPrimaryBytes) {
        requirePrimaryBytes(*expectedPrimaryBytes);
    }
    if (isReadOnly_) {
        throw SessionStoreError::readOnly(url_);
    }
    if (!hasCheckedExistingFile_) {
        load();
    }
    if (writesBlocked_) {
        throw SessionStoreError::writesBlocked(url_);
    }
    if (incoming.schemaVersion != SessionSnapshot::currentSchemaVersion) {
        throw SessionStoreError::unsupportedVersion(incoming.schemaVersion);
    }
}

// World check ------------------------------------------------------------------------------------------

std::optional<SessionSnapshot> SessionStore::replaceRejectedWorld(const SessionSnapshot& incoming)
{
    // The store's own copy is made only when the sea has to be replaced.
    if (!incoming.ecosystem || !worldProblem(*incoming.ecosystem)) {
        return std::nullopt;
    }
    if (!preservedIncomingWorld_) {
        std::optional<std::string> worldBytes;
        try {
            worldBytes = encode(kit::toJson(*incoming.ecosystem));
        } catch (const std::exception&) {
            // A sea that cannot even be written as JSON has no bytes to keep.
        }
        if (worldBytes) {
            // The rejected sea is replaced only once its bytes are kept: a failed copy fails the
            // save, and the next save tries again.
            preserveWorld(*worldBytes);
            preservedIncomingWorld_ = true;
        }
    }
    SessionSnapshot fixed = incoming;
    fixed.ecosystem = freshWorld(incoming.ecosystem->seed);
    worldWasReset_ = true;
    PersistenceLog::logger().error("incoming world invalid; saved a fresh world instead");
    return fixed;
}

// The primary as this save finds it --------------------------------------------------------------------

std::optional<std::string> SessionStore::primaryAsFound(const SessionSnapshot& document)
{
    std::optional<std::string> found;
    if (fileSystem_->exists(url_)) {
        try {
            found = readSteadily(url_);
        } catch (const std::exception&) {
            writesBlocked_ = true;
            throw;
        }
    }
    if (unconfirmedPrimaryBytes_) {
        // The last primary write could not be read back. Finding its bytes means it landed: they are
        // this store's own, not another writer's. Anything else is judged as usual.
        if (found && *found == *unconfirmedPrimaryBytes_) {
            trustedPrimaryCheckpointBytes_ = *found;
            recoveredCorruptPrimary_ = false;
            recoveredOriginalBytes_.reset();
            PersistenceLog::logger().notice("a write of unknown outcome had landed; its bytes are trusted");
        }
        unconfirmedPrimaryBytes_.reset();
    }
    if (recoveredCorruptPrimary_) {
        if (found) {
            if (!recoveredOriginalBytes_ || *recoveredOriginalBytes_ != *found) {
                try {
                    checkVersions(*found);
                } catch (const std::exception&) {
                    writesBlocked_ = true;
                    throw;
                }
                writesBlocked_ = true;
                throw SessionStoreError::recoveryFileChanged(url_);
            }
            // Still the damaged file the load kept a copy of: neither compared nor rotated.
        } else if (recoveredOriginalBytes_) {
            writesBlocked_ = true;
            throw SessionStoreError::recoveryFileChanged(url_);
        }
        return std::nullopt;
    }
    if (found && (!trustedPrimaryCheckpointBytes_ || *trustedPrimaryCheckpointBytes_ != *found)) {
        writeConflictCopy(document);
        throw SessionStoreError::primaryChanged(url_, *conflictCopyURL_);
    }
    return found;
}

// Backup guard -----------------------------------------------------------------------------------------

std::map<int, std::string> SessionStore::guardBackups()
{
    // No backup of a newer format is ever rotated away, and a backup's sea that this version cannot
    // read is kept before the backup can be overwritten.
    std::map<int, std::string> backups;
    std::map<std::string, BackupFacts> metFacts;
    for (int index = 1; index <= 3; ++index) {
        std::string bytes;
        try {
            bytes = readSteadily(backupURL(index));
        } catch (const std::exception&) {
            continue;
        }
        const std::string digest = hash(bytes);
        const BackupFacts facts = backupFacts(bytes, digest);
        metFacts[digest] = facts;
        if (facts.version && (*facts.version < 1 || *facts.version > 4)) {
            writesBlocked_ = true;
            throw SessionStoreError::unsupportedVersion(*facts.version);
        }
        if (facts.version && facts.worldHeaderProblem) {
            preserveWorld(bytes);
        }
        backups[index] = std::move(bytes);
    }
    backupFactsCache_ = std::move(metFacts);
    return backups;
}

// Verification -----------------------------------------------------------------------------------------

SessionStore::DecodedRecord SessionStore::verifyBeforeWrite(const std::string& bytes)
{
    // The bytes about to become the record read back whole, with every history file they name, before
    // the primary refers to any of them. Day files the archive pass reused were verified by it a moment
    // ago; the ones it wrote are read back here.
    DecodedRecord verified = decodeRecord(bytes, false, &reusedByLastArchive_);
    for (const UnavailableArchive& entry : verified.unavailable) {
        const auto missing = missingArchiveDays_.find(entry.reference.dayKey);
        const bool knownMissing =
            missing != missingArchiveDays_.end() && missing->second.missing == entry.reference;
        if (!knownMissing &&
            std::find(unavailableArchiveReferences_.begin(), unavailableArchiveReferences_.end(),
                      entry.reference) == unavailableArchiveReferences_.end()) {
            throw SessionStoreError::unreadableFile(historyURL() / entry.reference.fileName,
                                                    "日归档写入后无法校验");
        }
    }
    return verified;
}

// Backup tiers and the primary -------------------------------------------------------------------------

void SessionStore::rotateBackups(const std::string& current, const std::map<int, std::string>& backups)
{
    rotateDayTier(backupContentDate(3, backups));
    const auto one = backups.find(1);
    const std::optional<kit::Date> twoDate = backupContentDate(2, backups);
    const bool twoIsDue = !twoDate || now_().seconds - twoDate->seconds < 0 ||
                          backupTierAge(2) <= now_().seconds - twoDate->seconds;
    bool oneDecodes = false;
    if (one != backups.end()) {
        const auto known = decodableBackups_.find(1);
        oneDecodes =
            (known != decodableBackups_.end() && known->second == hash(one->second)) || decodes(one->second);
    }
    if (twoIsDue && oneDecodes) {
        writeBackup(2, one->second);
        decodableBackups_[2] = hash(one->second);
    }
    if (one != backups.end() && !oneDecodes) {
        // Bytes of backup 1 that cannot be read back may be the only copy of something the user
        // had; they are kept before backup 1 is overwritten.
        preserve(one->second, "corrupt-backup-1");
    }
    writeBackup(1, current);
    // The previous primary was read by the load or verified by the save that wrote it.
    decodableBackups_[1] = hash(current);
}

void SessionStore::commitPrimary(const SessionSnapshot& archived, const std::string& bytes,
                                 const DecodedRecord& verified)
{
    writeConfirmingLanded(url_, bytes);
    trustedPrimaryCheckpointBytes_ = bytes;
    // These bytes become backup 1 at the next changing save and are still read there at the save after
    // it; what the backup guard needs of them is known here, so those saves need not parse them again.
    const bool worldVersionsUnknown =
        archived.ecosystem &&
        (archived.ecosystem->schemaVersion != WorldEcosystemState::currentSchemaVersion ||
         archived.ecosystem->ruleVersion != WorldEcosystemState::currentRuleVersion);
    writtenPrimaryFacts_.emplace_back(hash(bytes), BackupFacts{archived.schemaVersion, worldVersionsUnknown,
                                                               verified.snapshot.lastUpdated});
    if (writtenPrimaryFacts_.size() > 2) {
        writtenPrimaryFacts_.erase(writtenPrimaryFacts_.begin());
    }
    recoveredCorruptPrimary_ = false;
    recoveredOriginalBytes_.reset();
    PersistenceLog::logger().debug("checkpoint committed");
}

// Backups ----------------------------------------------------------------------------------------------

void SessionStore::keepUndecodableBackup(int index, const std::optional<std::string>& known)
{
    // Bytes of a tier that is about to be overwritten and cannot be read back may be the only copy of
    // something the user had: they are kept beside the primary first. A tier that cannot even be read
    // (other than missing) is not overwritten unseen.
    std::optional<std::string> bytes = known ? known : readIfPresent(backupURL(index));
    if (!bytes) {
        return;
    }
    if (const auto found = decodableBackups_.find(index);
        found != decodableBackups_.end() && found->second == hash(*bytes)) {
        return;
    }
    if (decodes(*bytes)) {
        decodableBackups_[index] = hash(*bytes);
        return;
    }
    preserve(*bytes, "corrupt-backup-" + std::to_string(index));
}

void SessionStore::writeBackup(int index, std::string_view bytes)
{
    if (index != 1) {
        keepUndecodableBackup(index, readIfPresent(backupURL(index)));
    }
    writeConfirmingLanded(backupURL(index), bytes);
    decodableBackups_.erase(index);
}

std::optional<kit::Date> SessionStore::backupContentDate(int index, const std::map<int, std::string>& backups)
{
    const auto found = backups.find(index);
    if (found == backups.end()) {
        return contentDate(backupURL(index));
    }
    if (const auto date = backupFacts(found->second).lastUpdated) {
        return date;
    }
    try {
        if (const auto attributes = fileSystem_->attributes(backupURL(index))) {
            return attributes->modificationDate();
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void SessionStore::rotateDayTier(std::optional<kit::Date> tierDate)
{
    const double tierAge = backupTierAge(3);
    const double now = now_().seconds;
    const double tierAgeNow = tierDate ? now - tierDate->seconds : 0;

    std::vector<DailySnapshot> candidates;
    for (const DailySnapshot& snapshot : cachedDailySnapshots()) {
        if (snapshot.lastUpdated && now - snapshot.lastUpdated->seconds >= tierAge) {
            candidates.push_back(snapshot);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const DailySnapshot& a, const DailySnapshot& b) {
                         return a.lastUpdated->seconds > b.lastUpdated->seconds;
                     });

    if (!candidates.empty()) {
        for (const DailySnapshot& candidate : candidates) {
            if (tierDate && candidate.lastUpdated->seconds <= tierDate->seconds && tierAgeNow >= tierAge) {
                return; // backup 3 is already a day old and at least as new
            }
            std::string bytes;
            try {
                bytes = readSteadily(candidate.url);
            } catch (const std::exception&) {
                continue;
            }
            if (!decodes(bytes)) {
                continue;
            }
            writeBackup(3, bytes);
            return;
        }
        return;
    }
    if (!tierDate || tierAgeNow < 0 || tierAgeNow >= 2 * tierAge) {
        std::string bytes;
        try {
            bytes = readSteadily(backupURL(2));
        } catch (const std::exception&) {
            return;
        }
        if (decodes(bytes)) {
            writeBackup(3, bytes);
        }
    }
}

const std::vector<SessionStore::DailySnapshot>& SessionStore::cachedDailySnapshots()
{
    if (!snapshotCache_) {
        snapshotCache_ = dailySnapshots(url_, now_(), *fileSystem_, calendar_.timeZone());
    }
    return *snapshotCache_;
}

// Daily snapshots --------------------------------------------------------------------------------------

void SessionStore::writeDailySnapshotIfPossible(std::string_view bytes)
{
    const kit::Date now = now_();
    const std::filesystem::path folder = snapshotsURL();
    const std::filesystem::path target =
        folder / (kit::iso8601::formatFullDate(now, calendar_.timeZone()) + ".json");
    try {
        if (fileSystem_->exists(target)) {
            return; // a day's snapshot is the record as its first save left it
        }
        if (!fileSystem_->isDirectory(folder)) {
            fileSystem_->createDirectories(folder);
        }
        fileSystem_->writeNew(target, bytes);
    } catch (const kit::FileError& error) {
        if (error.code() == EEXIST) {
            return;
        }
        PersistenceLog::logger().error("daily snapshot not written: " + describeForLog(error));
        return;
    } catch (const std::exception& error) {
        PersistenceLog::logger().error("daily snapshot not written: " + describeForLog(error));
        return;
    }

    const std::vector<DailySnapshot> listed = dailySnapshots(url_, now, *fileSystem_, calendar_.timeZone());
    if (listed.size() > static_cast<std::size_t>(dailySnapshotRetention)) {
        for (std::size_t i = dailySnapshotRetention; i < listed.size(); ++i) {
            try {
                fileSystem_->remove(listed[i].url);
            } catch (const std::exception&) {
            }
        }
    }
    snapshotCache_.reset();
    PersistenceLog::logger().notice("daily snapshot written");
}

// Conflict copies --------------------------------------------------------------------------------------

void SessionStore::writeConflictCopy(const SessionSnapshot& document)
{
    const std::filesystem::path target =
        conflictCopyURL_ ? *conflictCopyURL_ : conflictCopyName(now_(), kit::UUID::random());
    if (!fileSystem_->isDirectory(url_.parent_path())) {
        fileSystem_->createDirectories(url_.parent_path());
    }
    const SessionSnapshot archived = archive(document);
    writeConfirmingLanded(target, encodeRecord(archived));
    if (!conflictCopyURL_) {
        PersistenceLog::logger().error("primary changed by another writer; conflict copy written");
    }
    conflictCopyURL_ = target;
}

// Restore ----------------------------------------------------------------------------------------------

SessionSnapshot SessionStore::restore(const std::filesystem::path& snapshot)
{
    if (isReadOnly_) {
        throw SessionStoreError::readOnly(url_);
    }
    const std::string bytes = readSteadily(snapshot);
    decodeRecord(bytes, false);

    // A missing primary has nothing to keep; one that is there but cannot be read is not replaced
    // unseen (the restore fails and the primary stays).
    const std::optional<std::string> primary = readIfPresent(url_);
    if (primary) {
        preserve(*primary, "before-restore");
    }
    // The same landing check as a save: a rename that landed and then reported an error is a restore
    // done, and one whose outcome cannot be read back leaves its bytes for the next save to recognise.
    writeConfirmingLanded(url_, bytes);
    writesBlocked_ = false;
    recoveredCorruptPrimary_ = false;
    recoveredOriginalBytes_.reset();
    conflictCopyURL_.reset();
    PersistenceLog::logger().notice("restored primary from a daily snapshot");

    std::optional<SessionSnapshot> loaded = load();
    recoveryNotices_.push_back(
        textTemplate::fill("已从 {0} 的每日备份恢复；恢复前的记录已另存。", {snapshot.stem().string()}));
    if (loaded) {
        return std::move(*loaded);
    }
    return SessionSnapshot(now_(), calendar_, SessionSettings(40, 8, 4));
}

} // namespace tessavin
