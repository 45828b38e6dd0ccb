/*
 * Carries every change from the engine to the published snapshot and on to disk, and replaces the
 * record when it is reopened, reloaded or restored. Holding a writer is what lets this window
 * save. Two flags close the road for a while: ordinary saves stop during an exit, and all saves
 * stop while a record is being restored. Write results return through callbacks that hold the
 * model weakly, and an exit waits for a restore under way before its last save.
 */
#include "velmora/app/AppModel.hpp"

#include "tessavin/store/DataDirectoryLock.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/TextTemplate.hpp"

namespace velmora {
namespace {

} // namespace

// The change road ---------------------------------------------------------------------------------------

void AppModel::changed(std::function<void(bool)> afterSave)
{
    // Done before the snapshot is taken so the copy includes it. The snapshot in turn precedes the
    // audio update, which reads the phase from it.
    syncFeedbackCondition();
    snapshot = engine_.snapshot();
    now = wallNow();
    updateAuroraFeedback();
    updateAudio();
    persist(std::move(afterSave), false, false);
    syncCompanion(false);
}

// The callback hears false at once if saving is closed or there is no writer, and otherwise the
// outcome of the write. If the model is gone by then, it is not called.
void AppModel::persist(std::function<void(bool)> afterSave, bool finalExitCheckpoint,
                       bool retryTrustedCheckpoint)
{
    // Refers to the callback itself, so it may be used only until the callback is moved into the
    // completion below.
    auto report = [&afterSave](bool saved) {
        if (afterSave) {
            afterSave(saved);
        }
    };
    if ((isPreparingToExit && !finalExitCheckpoint) || isRestoringRecord) {
        report(false);
        return;
    }
    syncFeedbackCondition();
    // The director holds the current world, so it is copied into the engine before the checkpoint;
    // otherwise the save would carry an older world.
    engine_.setEcosystem(worldDirector_.state());
    engine_.checkpoint(wallNow(), uptime());
    snapshot = engine_.snapshot();
    lastSaveUptime_ = uptime();
    if (!writer_) {
        // A window without a writer uses its save attempts to notice that the record has become
        // free.
        probeOwner();
        report(false);
        return;
    }
    auto completion = [weak = weakSelf(), afterSave = std::move(afterSave)](SessionWriteResult result) {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        model->takeWriteResult(result);
        if (afterSave) {
            afterSave(result.succeeded());
        }
    };
    if (retryTrustedCheckpoint) {
        writer_->retry(snapshot, std::move(completion));
    } else {
        writer_->save(snapshot, std::move(completion));
    }
}

void AppModel::takeWriteResult(const SessionWriteResult& result)
{
    // Overwritten on success too, so a good write clears an earlier error.
    storageError = result.error;
    recordConflictCopy = result.conflictCopy;
}

// Once the owner is seen to have left, the answer stands and the lock is not tested again until a
// reopening resets it.
void AppModel::probeOwner()
{
    if (recordReadOnly && !recordOwnerExited && recordURL_) {
        recordOwnerExited = !tessavin::DataDirectoryLock::isHeldElsewhere(recordURL_->parent_path());
    }
}

// Without a writer only reopening can help. With one, a conflict copy means the disk holds another
// version to load; otherwise the same save is tried again.
RecordRetryRoute AppModel::recordRetryRoute() const
{
    if (recordReadOnly || !writer_) {
        return RecordRetryRoute::reopen;
    }
    return recordConflictCopy.get() ? RecordRetryRoute::loadFromDisk : RecordRetryRoute::retrySave;
}

// Recovery ----------------------------------------------------------------------------------------------

void AppModel::reopenRecord()
{
    // A writer already held, or a restore that is claiming one, makes a second opening in this process
    // meaningless: it could not take the lock this process holds and would turn a saving window read-only.
    if (!recordURL_ || isPreparingToExit || writer_ || isRestoringRecord) {
        return;
    }
    RecordOpening opening;
    try {
        opening = SessionWriter::open(*recordURL_, writerEnvironment_);
    } catch (const tessavin::SessionStoreError& error) {
        storageError = unreadableRecordText(error.description());
        return;
    } catch (const std::exception& error) {
        storageError = unreadableRecordText(error.what());
        return;
    }
    if (!opening.isWritable()) {
        recordReadOnly = true;
        readOnlyPrimaryBytes_ = opening.primaryBytes;
        // Reset so that later saves look for the owner's exit again.
        recordOwnerExited = false;
        showToast("另一个Sorelle仍在使用这份记录。");
        return;
    }
    recoveryNotice = opening.notice;
    // The writer and the flags are set before the record is adopted, because adopting it saves at
    // once and checks for a writer.
    writer_ = std::move(opening.writer);
    recordReadOnly = false;
    recordOwnerExited = false;
    storageError = std::nullopt;
    recordConflictCopy = std::nullopt;
    subsystems_.muse->reloadStoredHistory();
    adoptLoadedRecord(opening.record ? std::move(*opening.record)
                                     : tessavin::SessionSnapshot(wallNow(), calendar_,
                                                                 tessavin::SessionSettings(40, 8, 4)));
    showToast("已重新载入记录，之后会正常保存。");
}

void AppModel::loadRecordFromDisk()
{
    if (!writer_ || isRestoringRecord || isPreparingToExit) {
        return;
    }
    // Taken now, since the completion clears the conflict copy before it shows the name.
    const std::string copyName =
        recordConflictCopy.get() ? recordConflictCopy.get()->filename().string() : std::string();
    isRestoringRecord = true;
    writer_->reload([weak = weakSelf(), copyName](SessionRestoreResult result) {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        // Cleared before the record is adopted, or the save made there would be refused.
        model->isRestoringRecord = false;
        if (result.snapshot) {
            model->recoveryNotice = result.notice;
            model->storageError = std::nullopt;
            model->recordConflictCopy = std::nullopt;
            model->adoptLoadedRecord(std::move(*result.snapshot));
            model->showToast(
                tessavin::textTemplate::fill("已载入磁盘上的记录；本窗口之前的内容保存在 {0}。", {copyName}));
        } else {
            model->storageError = result.error;
        }
        // Does nothing unless an exit was waiting for this to end.
        model->finishExit();
    });
}

void AppModel::restoreDailySnapshot(const std::filesystem::path& snapshotURL)
{
    if (recordReadOnly || isRestoringRecord || isPreparingToExit || !recordURL_) {
        return;
    }
    // A newly claimed writer stays local until the restore succeeds. The callback keeps it alive
    // meanwhile, and after a failure the model does not adopt it.
    std::shared_ptr<SessionWriter> writer = writer_;
    if (!writer) {
        writer = SessionWriter::claim(*recordURL_, readOnlyPrimaryBytes_, writerEnvironment_);
        if (!writer) {
            recordReadOnly = true;
            return;
        }
    }
    isRestoringRecord = true;
    writer->restore(snapshotURL, [weak = weakSelf(), writer](SessionRestoreResult result) {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        model->isRestoringRecord = false;
        if (result.snapshot) {
            model->writer_ = writer;
            model->recoveryNotice = result.notice;
            model->storageError = std::nullopt;
            model->recordConflictCopy = std::nullopt;
            model->adoptLoadedRecord(std::move(*result.snapshot));
            model->showToast("已恢复到所选那天的记录；恢复前的记录已另存。");
        } else {
            model->storageError = result.error;
        }
        model->finishExit();
    });
}

// Repeats the launch steps for a record that arrives later. The caller must have set the writer
// and ended the restoring state first.
void AppModel::adoptLoadedRecord(tessavin::SessionSnapshot record)
{
    engine_ = tessavin::SessionEngine(std::move(record), calendar_);
    engine_.restoreAfterLaunch(wallNow(), uptime());
    const std::uint64_t freshSeed = randomSeed();
    adoptWorld(engine_.snapshot().ecosystem, freshSeed);
    // Keepsakes that started read-only can be written once a writer is held.
    if (writer_ && subsystems_.keepsakes->launchedReadOnly()) {
        subsystems_.keepsakes->reopenWritable();
    }
    snapshot = engine_.snapshot();
    persist({}, false, false);
}

// Quitting ----------------------------------------------------------------------------------------------

void AppModel::saveBeforeExit(std::function<void(std::optional<std::string>)> reply)
{
    // Set first, so ordinary saves stop even while the exit waits for a restore.
    isPreparingToExit = true;
    exitReply_ = std::move(reply);
    // A reload or restore under way decides which record is final; its completion finishes the exit.
    if (!isRestoringRecord) {
        finishExit();
    }
}

void AppModel::finishExit()
{
    if (!exitReply_ || !isPreparingToExit) {
        return;
    }
    // Taken out of the model so that one exit is answered once, even if this method runs again.
    auto reply = std::exchange(exitReply_, nullptr);
    persist({}, true, false);
    if (!writer_) {
        reply(storageError.get());
        return;
    }
    // The final save was only handed to the writer, so the answer waits for the flush. It is given
    // even if the model has gone, as the quit depends on it.
    writer_->flush([weak = weakSelf(), reply](const SessionWriteResult& result) {
        if (auto model = weak.lock()) {
            model->takeWriteResult(result);
        }
        reply(result.error);
    });
}

void AppModel::cancelExit()
{
    // A quit the user called off must leave a working window: the tick and saving resume.
    exitReply_ = nullptr;
    // A restore that ends later finds no reply waiting and leaves the window open.
    isPreparingToExit = false;
}

} // namespace velmora
