/*
 * Holds the keepsake index in memory, keeps it on disk and decides what happens to each pending
 * keepsake. KeepsakeKeeper forwards to a shared Core; once it is open, the index is read and
 * changed on one serial queue and needs no lock of its own, while runningMutex_ guards the worker
 * lists, which workers also touch off the queue. sync first saves an index that is behind, then
 * adds new rounds and lets moveOn choose between a live worker, the library and waiting. commit
 * saves and reports the result, also when saving failed.
 */
#include "tessavin/keepsake/KeepsakeKeeper.hpp"

#include "tessavin/keepsake/KeepsakeTrigger.hpp"
#include "tessavin/store/PersistenceLog.hpp"

#include "kit/foundation/LocalFileSystem.hpp"

#include <algorithm>

namespace tessavin {

// Grows by half a second per attempt up to a cap: attempt 1 gives 3.5, attempt 4 and later give
// 5.0.
double KeepsakeKeeper::pollInterval(int attempt)
{
    return std::min(3.0 + 0.5 * attempt, 5.0);
}

KeepsakeKeeper::KeepsakeKeeper(Configuration configuration)
    : core_(std::make_shared<Core>(std::move(configuration)))
{
    core_->open();
}

KeepsakeKeeper::~KeepsakeKeeper()
{
    core_->release();
}

KeepsakeIndex KeepsakeKeeper::current()
{
    return core_->current();
}

bool KeepsakeKeeper::indexSaved()
{
    return core_->indexSaved();
}

void KeepsakeKeeper::sync(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode)
{
    core_->sync(rounds, mode);
}

void KeepsakeKeeper::markPresented(const kit::UUID& id)
{
    core_->markPresented(id);
}

void KeepsakeKeeper::waitUntilIdle()
{
    core_->waitUntilIdle();
}

bool KeepsakeKeeper::isWritable() const
{
    return core_->writable_;
}

const std::optional<std::filesystem::path>& KeepsakeKeeper::preservedIndex() const
{
    return core_->preservedIndex_;
}

const KeepsakeStore& KeepsakeKeeper::store() const
{
    return core_->store_;
}

// A writable keeper needs a clock, because openWritable uses it at once.
KeepsakeKeeper::Core::Core(Configuration configuration)
    : writable_(configuration.writable),
      store_(configuration.dataDirectory,
             configuration.fileSystem ? configuration.fileSystem : kit::LocalFileSystem::shared()),
      relay_(std::move(configuration.relay)), library_(std::move(configuration.library)),
      clock_(std::move(configuration.clock)), onChange_(std::move(configuration.onChange))
{
}

// Runs on whichever thread drops the last reference, the owner's or a worker's. By then release
// has detached the threads, as destroying a joinable std::thread would terminate the process.
KeepsakeKeeper::Core::~Core()
{
    queue_.shutdown();
}

void KeepsakeKeeper::Core::open()
{
    if (writable_) {
        openWritable();
    } else {
        openReadOnly();
    }
}

void KeepsakeKeeper::Core::release()
{
    {
        // Once this is set no worker step runs and no report goes out; a report being made finishes first.
        std::lock_guard lock(changeMutex_);
        released_.store(true);
    }
    // The flags are set only after released_. A worker that saw its flag earlier would take it for
    // withdrawn consent and record "consent-off"; now its step is skipped.
    std::lock_guard lock(runningMutex_);
    for (auto& [id, task] : running_) {
        task.cancelled->store(true);
        if (task.thread.joinable()) {
            task.thread.detach();
        }
    }
    for (Task& task : ended_) {
        if (task.thread.joinable()) {
            task.thread.detach();
        }
    }
}

// Runs inside the constructor, before any worker exists, so it may touch the index off the queue.
void KeepsakeKeeper::Core::openWritable()
{
    KeepsakeStore::Loaded loaded = store_.load(clock_->now());
    index_ = std::move(loaded.index);
    preservedIndex_ = std::move(loaded.preservedAs);
    if (!loaded.writable) {
        // The index on disk could not be read, or could not be set aside: this opening changes nothing.
        writable_ = false;
        return;
    }
    // A missing index, or one that was set aside, is replaced on disk right away. If that fails
    // the keeper still opens, and diskBehind_ makes the next sync or markPresented save again.
    if (preservedIndex_ || !store_.fileSystem().exists(store_.indexURL())) {
        try {
            store_.save(index_);
        } catch (const std::exception& error) {
            PersistenceLog::logger().error(std::string("keepsake index not saved: ") + error.what());
            diskBehind_ = true;
        }
    }
}

void KeepsakeKeeper::Core::openReadOnly()
{
    index_ = KeepsakeIndex(KeepsakeIndex::distantFuture, {});
    try {
        KeepsakeIndex read = KeepsakeIndex::decode(store_.fileSystem().read(store_.indexURL()));
        // An index of another schema version is not used either; the empty one stands.
        if (read.schemaVersion == KeepsakeIndex::currentSchemaVersion) {
            index_ = std::move(read);
        }
    } catch (const std::exception&) {
        // Unreadable or undecodable: the empty index stands.
    }
}

KeepsakeIndex KeepsakeKeeper::Core::current()
{
    // The copy is made on the queue, so the caller gets a snapshot that later steps do not change.
    return queue_.sync([this] { return index_; });
}

bool KeepsakeKeeper::Core::indexSaved()
{
    return queue_.sync([this] { return !diskBehind_; });
}

void KeepsakeKeeper::Core::sync(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode)
{
    queue_.sync([this, &rounds, &mode] {
        if (!writable_) {
            return;
        }
        saveIfBehind();
        // One time serves the whole pass: a round added now has age 0 in moveOn and cannot count
        // as late.
        const kit::Date now = clock_->now();
        appendNewRounds(rounds, mode, now);
        if (mode.isLibrary()) {
            // moveOn skips records that have a worker, so running ones are only flagged here and
            // their workers turn to the library themselves.
            cancelRunning();
        }
        // The ids are copied first, so the loop holds no iterator into the records while moveOn
        // changes the index.
        std::vector<kit::UUID> ids;
        ids.reserve(index_.records.size());
        for (const KeepsakeRecord& record : index_.records) {
            ids.push_back(record.id);
        }
        for (const kit::UUID& id : ids) {
            moveOn(id, mode, now);
        }
        // This comes after the pending records, so a keepsake that failed in this same pass is
        // retried too. Without a library the flag stays unset.
        if (!retriedFailures_ && library_) {
            retriedFailures_ = true;
            retryFailures();
        }
    });
}

void KeepsakeKeeper::Core::appendNewRounds(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode,
                                           kit::Date now)
{
    const std::vector<KeepsakeRound> fresh = KeepsakeTrigger::newRounds(rounds, index_);
    for (const KeepsakeRound& round : fresh) {
        KeepsakeRecord record;
        record.id = round.id;
        record.dayKey = round.dayKey;
        record.createdAt = now;
        record.sentence = round.sentence;
        record.lang = KeepsakeTrigger::language(round.sentence);
        // Provisional: finishLive sets the live source itself, so a round recorded during a hold
        // and made live later still ends up right.
        record.source = mode.isLive() ? KeepsakeSource::tripoLive : KeepsakeSource::tripoLibrary;
        record.state = KeepsakeState::pending;
        // Ordinals continue from the number of records: with four present, the next two rounds get
        // 4 and 5.
        record.ordinal = static_cast<std::int64_t>(index_.records.size());
        index_.records.push_back(std::move(record));
    }
    // One commit covers the whole batch, before moveOn starts a worker for any of it.
    if (!fresh.empty()) {
        commit();
    }
}

void KeepsakeKeeper::Core::moveOn(const kit::UUID& id, const KeepsakeMode& mode, kit::Date now)
{
    const std::optional<KeepsakeRecord> record = index_.record(id);
    if (!record || record->state != KeepsakeState::pending || isRunning(id)) {
        return;
    }
    // The relay already has this request, so live mode resumes polling it, library mode gives it
    // up, and a hold leaves it pending.
    if (record->relayTaskID) {
        if (mode.isLibrary()) {
            useLibrary(id, mode.reason);
        } else if (mode.isLive()) {
            relay_ ? start(id) : useLibrary(id, "not-configured");
        }
        return;
    }
    // A request may have gone out but its ID was never stored. There is nothing to poll, so the
    // library takes over in every mode, even during a hold.
    if (record->relaySubmittedAt) {
        useLibrary(id, "interrupted");
        return;
    }
    if (mode.isLibrary()) {
        useLibrary(id, mode.reason);
    } else if (mode.isHold()) {
        // Time spent on hold must not count as lateness. The set lives in memory only, so a new
        // keeper starts without it.
        held_.insert(id);
    } else if (!held_.contains(id) && now.timeIntervalSince(record->createdAt) > giveUpAfter) {
        useLibrary(id, "late");
    } else {
        relay_ ? start(id) : useLibrary(id, "not-configured");
    }
}

void KeepsakeKeeper::Core::retryFailures()
{
    std::vector<std::pair<kit::UUID, std::string>> failures;
    for (const KeepsakeRecord& record : index_.records) {
        if (record.state == KeepsakeState::failed && !record.modelFile) {
            // The first reason is passed on again, so a retry does not hide why the live route was
            // not taken.
            failures.emplace_back(record.id, record.fallbackReason.value_or("retry"));
        }
    }
    for (const auto& [id, reason] : failures) {
        useLibrary(id, reason);
    }
}

void KeepsakeKeeper::Core::markPresented(const kit::UUID& id)
{
    queue_.sync([this, &id] {
        if (!writable_) {
            return;
        }
        saveIfBehind();
        KeepsakeRecord* record = index_.find(id);
        // Unknown, unfinished and already presented keepsakes are left alone, so the first time
        // stands.
        if (record == nullptr || record->state != KeepsakeState::ready || record->presentedAt) {
            return;
        }
        record->presentedAt = clock_->now();
        commit();
    });
}

// Waits off the queue, because workers need the queue for their steps. Calling this from onChange
// while a worker runs would block both for good.
void KeepsakeKeeper::Core::waitUntilIdle()
{
    std::unique_lock lock(runningMutex_);
    idle_.wait(lock, [this] { return running_.empty(); });
}

bool KeepsakeKeeper::Core::isRunning(const kit::UUID& id)
{
    std::lock_guard lock(runningMutex_);
    return running_.contains(id);
}

void KeepsakeKeeper::Core::cancelRunning()
{
    std::lock_guard lock(runningMutex_);
    for (auto& [id, task] : running_) {
        task.cancelled->store(true);
    }
}

// Call this on the queue. A failed save does not roll back the change in memory: diskBehind_ marks
// it for a later save, and listeners get the new index with saved as false.
bool KeepsakeKeeper::Core::commit()
{
    bool saved = true;
    try {
        store_.save(index_);
        diskBehind_ = false;
    } catch (const std::exception& error) {
        PersistenceLog::logger().error(std::string("keepsake index not saved: ") + error.what());
        diskBehind_ = true;
        saved = false;
    }
    report(saved);
    return saved;
}

void KeepsakeKeeper::Core::report(bool saved)
{
    std::lock_guard lock(changeMutex_);
    // Checked under the mutex that release holds while setting the flag, so no call can start once
    // the flag is set.
    if (onChange_ && !released_.load()) {
        onChange_(index_, saved);
    }
}

void KeepsakeKeeper::Core::saveIfBehind()
{
    if (!diskBehind_) {
        return;
    }
    try {
        store_.save(index_);
        diskBehind_ = false;
    } catch (const std::exception& error) {
        PersistenceLog::logger().error(std::string("keepsake index not saved: ") + error.what());
        // Still behind: the flag stays set, the next operation tries again, and nobody is told of
        // the repeated failure.
        return;
    }
    // Whoever was told that the index was not saved learns that it now is.
    report(true);
}

} // namespace tessavin
