/*
 * Runs saves, retries, reloads and restores as jobs on one serial queue and hands each result to
 * the delivery function. Opening and claiming do their store work on the calling thread, before a
 * writer exists. From then on the jobs share the store, the trusted primary bytes and the latest
 * write result without a lock, because they run one after another. Each success refreshes the
 * trusted bytes, which a guarded retry later compares with the file on disk.
 */
#include "velmora/SessionWriter.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "tessavin/store/PersistenceLog.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreErrorText.hpp"
#include "tessavin/store/TextTemplate.hpp"
#include "velmora/AppIdentity.hpp"

#include <exception>

namespace velmora {

using tessavin::SessionSnapshot;
using tessavin::SessionStore;
using tessavin::SessionStoreError;

namespace {

// Opening and claiming both build their store here, so the provenance is set before the first
// load.
std::unique_ptr<SessionStore> makeStore(const std::filesystem::path& url,
                                        const SessionWriter::Environment& environment)
{
    auto store =
        std::make_unique<SessionStore>(url, environment.now, environment.fileSystem, environment.calendar);
    store->setProvenance(environment.provenance ? environment.provenance : tessavin::WrittenBy::current());
    return store;
}

void logFailure(const char* tag, const std::exception& error)
{
    tessavin::PersistenceLog::logger().error(std::string(tag) +
                                             " failed: " + tessavin::storeErrorText::label(error));
}

std::string failureText(const char* templateText, const std::exception& error)
{
    return tessavin::textTemplate::fill(templateText, {tessavin::storeErrorText::describe(error)});
}

// Takes the time and calendar from the store, so a clock given through Environment also dates a
// new document.
SessionSnapshot freshDocument(const SessionStore& store)
{
    return SessionSnapshot(store.now(), store.calendar(), tessavin::SessionSettings(40, 8, 4));
}

} // namespace

// Opening ----------------------------------------------------------------------------------------------

RecordOpening SessionWriter::open(const std::filesystem::path& url, Environment environment)
{
    std::unique_ptr<SessionStore> store = makeStore(url, environment);
    // The lock is tried before the load, so a writable opening already holds it while reading the
    // record.
    const bool writable = store->claimWriterLock();
    std::optional<SessionSnapshot> record = store->load(); // a throw releases the store and its lock

    RecordOpening opening;
    opening.record = std::move(record);
    // Must be read before the store is moved into the writer below.
    opening.notice = store->recoveryNotice();
    if (writable) {
        opening.access = RecordOpening::Access::writable;
        opening.writer = std::make_shared<SessionWriter>(std::move(store), std::move(environment.deliver));
    } else {
        opening.access = RecordOpening::Access::readOnly;
        // The store is destroyed on return, so these bytes are what a later claim has to compare
        // with.
        opening.primaryBytes = store->trustedPrimaryCheckpointBytes();
    }
    return opening;
}

std::shared_ptr<SessionWriter> SessionWriter::claim(const std::filesystem::path& url,
                                                    const std::optional<std::string>& knownPrimaryBytes,
                                                    Environment environment)
{
    std::unique_ptr<SessionStore> store = makeStore(url, environment);
    if (!store->claimWriterLock()) {
        return nullptr;
    }
    try {
        // The loaded record is dropped: the caller keeps its own document, and the load only
        // prepares the store for writing.
        store->load();
    } catch (const std::exception& error) {
        // The store stays blocked: saves report it, and a restore can still replace the record.
        logFailure("claim", error);
    }
    if (!store->isWriteBlocked()) {
        // What this window holds descends from the bytes it read while read-only. A record that
        // changed since then is the other instance's newer work and must not be overwritten by it.
        store->trustPrimaryBytes(knownPrimaryBytes);
    }
    // The constructor copies the trusted bytes out of the store, so they must be set before this
    // line.
    return std::make_shared<SessionWriter>(std::move(store), std::move(environment.deliver));
}

// The store must not be null, since the next initialiser reads from it. That works because store_
// is declared before trustedPrimaryBytes_.
SessionWriter::SessionWriter(std::unique_ptr<SessionStore> store, Deliver deliver)
    : store_(std::move(store)), trustedPrimaryBytes_(store_->trustedPrimaryCheckpointBytes()),
      deliver_(deliver ? std::move(deliver) : Deliver([](std::function<void()> job) {
          kit::MainQueue::shared().post(std::move(job));
      })),
      queue_(std::string(AppIdentity::reverseDomainPrefix) + ".persistence")
{
}

SessionWriter::~SessionWriter()
{
    // Queued jobs hold a raw `this`, so they have to finish while the members still exist.
    queue_.shutdown();
}

template <class Result>
void SessionWriter::deliver(const std::function<void(Result)>& completion, Result result)
{
    if (completion) {
        // The job owns copies of the completion and the result and does not capture the writer, so
        // it may run after the writer is gone.
        deliver_([completion, result = std::move(result)] { completion(result); });
    }
}

// Saving -----------------------------------------------------------------------------------------------

void SessionWriter::save(SessionSnapshot snapshot, std::function<void(SessionWriteResult)> completion)
{
    queue_.async([this, snapshot = std::move(snapshot), completion = std::move(completion)] {
        runSave(snapshot, completion);
    });
}

void SessionWriter::retry(SessionSnapshot snapshot, std::function<void(SessionWriteResult)> completion)
{
    // The retry runs in its own turn of the queue. Putting the work back at the end of the queue would
    // let this (older) document land after, and over, a save queued in between.
    queue_.async([this, snapshot = std::move(snapshot), completion = std::move(completion)] {
        // Checked when the job runs, not when it is queued, because an earlier reload or restore
        // may have changed the store's state.
        if (store_->isWriteBlocked()) {
            runGuardedRetry(snapshot, completion);
        } else {
            runSave(snapshot, completion);
        }
    });
}

void SessionWriter::runSave(const SessionSnapshot& snapshot,
                            const std::function<void(SessionWriteResult)>& completion)
{
    SessionWriteResult result;
    try {
        store_->save(snapshot);
        // Skipped when the save throws, so the trusted bytes stay those of the last success.
        trustedPrimaryBytes_ = store_->trustedPrimaryCheckpointBytes();
    } catch (const std::exception& error) {
        logFailure("save", error);
        result.error = failureText("保存未完成：{0}", error);
        // The conflict copy comes in addition to the error: the document was kept in another file,
        // yet succeeded() stays false.
        if (const auto* storeError = dynamic_cast<const SessionStoreError*>(&error);
            storeError && storeError->kind() == SessionStoreError::Kind::primaryChanged) {
            result.conflictCopy = storeError->conflictCopy();
        }
    }
    finishWrite(std::move(result), completion);
}

void SessionWriter::runGuardedRetry(const SessionSnapshot& snapshot,
                                    const std::function<void(SessionWriteResult)>& completion)
{
    SessionWriteResult result;
    try {
        const std::filesystem::path& url = store_->url();
        // Without trusted bytes there is nothing to compare the file with, so the retry refuses.
        // This throw and those below end in the catch of this function and become the result's
        // error.
        if (!trustedPrimaryBytes_) {
            throw SessionStoreError::recoveryFileChanged(url);
        }
        bool unchanged = false;
        // A failure to look up or read the file leaves `unchanged` false and so counts as a
        // change. The order of the tests means that only a regular file is read.
        try {
            const auto attributes = store_->fileSystem().attributes(url);
            unchanged = attributes && attributes->isRegularFile &&
                        store_->fileSystem().read(url) == *trustedPrimaryBytes_;
        } catch (const std::exception&) {
        }
        if (!unchanged) {
            throw SessionStoreError::recoveryFileChanged(url);
        }
        std::unique_ptr<SessionStore> fresh = store_->reopened();
        fresh->load();
        // Compares again, because the file may have changed between the read above and the fresh
        // store's load.
        if (fresh->trustedPrimaryCheckpointBytes() != trustedPrimaryBytes_) {
            throw SessionStoreError::recoveryFileChanged(url);
        }
        fresh->save(snapshot, trustedPrimaryBytes_);
        // Swapped only after the save succeeded; an earlier throw leaves the blocked store in
        // place, and the next retry is guarded again. `url` may refer into the old store, so do
        // not use it past this line.
        store_ = std::move(fresh);
        trustedPrimaryBytes_ = store_->trustedPrimaryCheckpointBytes();
    } catch (const std::exception& error) {
        logFailure("guarded retry", error);
        result.error = failureText("保存未完成：{0}", error);
    }
    finishWrite(std::move(result), completion);
}

void SessionWriter::finishWrite(SessionWriteResult result,
                                const std::function<void(SessionWriteResult)>& completion)
{
    // Recorded even without a completion, so a later flush can still report a failed save.
    latest_ = result;
    deliver(completion, std::move(result));
}

// Reload and restore -----------------------------------------------------------------------------------

void SessionWriter::reload(std::function<void(SessionRestoreResult)> completion)
{
    queue_.async([this, completion = std::move(completion)] {
        SessionRestoreResult result;
        try {
            std::unique_ptr<SessionStore> fresh = store_->reopened();
            std::optional<SessionSnapshot> record = fresh->load();
            // Reached only when the load succeeded; a failed reload keeps the old store, its
            // trusted bytes and the latest write result.
            store_ = std::move(fresh);
            trustedPrimaryBytes_ = store_->trustedPrimaryCheckpointBytes();
            // Clears an earlier save failure, so a flush after this reports success.
            latest_ = SessionWriteResult{};
            // With no record on disk the caller gets a new document, which is not written here.
            result.snapshot = record ? std::move(*record) : freshDocument(*store_);
            result.notice = store_->recoveryNotice();
        } catch (const std::exception& error) {
            logFailure("reload", error);
            result.error = failureText("载入未完成：{0}", error);
        }
        deliver(completion, std::move(result));
    });
}

void SessionWriter::restore(std::filesystem::path snapshot,
                            std::function<void(SessionRestoreResult)> completion)
{
    queue_.async([this, snapshot = std::move(snapshot), completion = std::move(completion)] {
        SessionRestoreResult result;
        try {
            // Works on the current store instead of a reopened one, so a store blocked by a failed
            // load can be restored too.
            result.snapshot = store_->restore(snapshot);
            trustedPrimaryBytes_ = store_->trustedPrimaryCheckpointBytes();
            latest_ = SessionWriteResult{};
            result.notice = store_->recoveryNotice();
        } catch (const std::exception& error) {
            logFailure("restore", error);
            // A throw after the assignment above would otherwise return a record together with an
            // error.
            result.snapshot.reset();
            result.error = failureText("恢复未完成：{0}", error);
        }
        deliver(completion, std::move(result));
    });
}

std::future<SessionWriteResult> SessionWriter::flush()
{
    // A promise can only be moved; sharing it lets both the queued job and the fallback below
    // reach it.
    auto promise = std::make_shared<std::promise<SessionWriteResult>>();
    std::future<SessionWriteResult> future = promise->get_future();
    // If the queue does not take the job, the future is answered at once on the calling thread, so
    // the caller does not wait forever.
    if (!queue_.async([this, promise] { promise->set_value(latest_); })) {
        promise->set_value(latest_);
    }
    return future;
}

void SessionWriter::flush(std::function<void(SessionWriteResult)> completion)
{
    // The completion is copied rather than moved, because the fallback still needs it when the
    // queue refuses the job.
    if (!queue_.async([this, completion] { deliver(completion, latest_); })) {
        deliver(completion, latest_);
    }
}

} // namespace velmora
