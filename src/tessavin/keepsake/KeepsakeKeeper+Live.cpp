/*
 * Carries one live keepsake from pending to ready on a worker thread of its own. start launches
 * the thread, runLive submits the sentence to the relay or picks up a stored task ID, poll asks
 * for the outcome until a deadline, and finishLive downloads and stores the model. Waits and
 * network calls run outside the queue, and each read or change of the index goes through step. A
 * refused, failed, overdue or cancelled request ends in useLibrary with a short reason.
 */
#include "tessavin/keepsake/KeepsakeKeeper.hpp"

#include <algorithm>

namespace tessavin {

// Call this only when running_ has no entry for the id, as moveOn ensures through isRunning:
// assigning over an entry whose thread is still joinable would terminate the process.
void KeepsakeKeeper::Core::start(const kit::UUID& id)
{
    std::vector<Task> ended;
    std::lock_guard lock(runningMutex_);
    ended.swap(ended_);
    // Joining under the lock cannot deadlock: a worker enters ended_ in its last locked section
    // and afterwards only notifies.
    for (Task& task : ended) {
        if (task.thread.joinable()) {
            task.thread.join();
        }
    }
    Task task;
    task.cancelled = std::make_shared<std::atomic<bool>>(false);
    task.finished = std::make_shared<std::atomic<bool>>(false);
    // The worker cannot remove its entry before it is made: that needs the lock held here.
    // The worker holds the keeper's state, so a released keeper's state lives until its last worker ends.
    task.thread = std::thread([core = shared_from_this(), id, cancelled = task.cancelled] {
        core->runLive(id, cancelled);
        {
            std::lock_guard workerLock(core->runningMutex_);
            auto entry = core->running_.find(id);
            // This compares the pointers, not the values of the flags, so a worker removes only
            // the entry that start made for it.
            if (entry != core->running_.end() && entry->second.cancelled == cancelled) {
                core->ended_.push_back(std::move(entry->second));
                core->running_.erase(entry);
            }
        }
        core->idle_.notify_all();
    });
    running_[id] = std::move(task);
}

void KeepsakeKeeper::Core::runLive(const kit::UUID& id, const Cancellation& cancelled)
{
    std::optional<KeepsakeRecord> record = step([this, &id] { return index_.record(id); });
    if (!relay_ || !record || record->state != KeepsakeState::pending) {
        return;
    }
    if (!record->relayTaskID) {
        const bool submissionSaved = step([this, &id] {
            KeepsakeRecord* changed = index_.find(id);
            if (changed == nullptr) {
                return false;
            }
            changed->relaySubmittedAt = clock_->now();
            return commit();
        });
        // Unless the disk knows a request went out, a restart would send (and pay for) it again; the next
        // sync sends this keepsake to the library as "interrupted" instead.
        if (!submissionSaved) {
            return;
        }
        const KeepsakeSubmit submitted = relay_->submit(record->sentence, record->lang, cancelled);
        if (submitted.kind == KeepsakeSubmit::Kind::fallback) {
            step([&] { useLibrary(id, submitted.value); });
            return;
        }
        // With the ID in the index, a later sync can resume polling without a second submission. A
        // failed save here is not fatal, as diskBehind_ makes the next operation save again.
        step([&] {
            if (KeepsakeRecord* changed = index_.find(id)) {
                changed->relayTaskID = submitted.value;
                commit();
            }
        });
        if (cancelled->load()) {
            step([&] { useLibrary(id, "consent-off"); });
            return;
        }
        // After a release, step skips the job and gives an empty record, so the worker ends here
        // instead of polling.
        record = step([this, &id] { return index_.record(id); });
        if (!record || !record->relayTaskID) {
            return;
        }
    }
    poll(id, *record->relayTaskID, cancelled);
}

void KeepsakeKeeper::Core::poll(const kit::UUID& id, const std::string& taskID, const Cancellation& cancelled)
{
    const std::optional<KeepsakeRecord> record = step([this, &id] { return index_.record(id); });
    if (!record) {
        return;
    }
    const kit::Date base = record->relaySubmittedAt.value_or(record->createdAt);
    const kit::Date now = clock_->now();
    // A resumed keepsake gets at least resumeGrace seconds. Submitted at 1000 and resumed at 1350,
    // it runs until max(1360, 1370) = 1370; polled from 1001, until 1360.
    const kit::Date deadline{std::max(base.seconds + giveUpAfter, now.seconds + resumeGrace)};
    int attempt = 0;
    double wait = firstWait;
    while (true) {
        // The deadline is checked before the wait, so one last status request can still go out
        // after it.
        if (!(clock_->now() < deadline)) {
            step([&] { useLibrary(id, "timeout"); });
            return;
        }
        clock_->wait(wait, *cancelled);
        ++attempt;
        if (cancelled->load()) {
            step([&] { useLibrary(id, "consent-off"); });
            return;
        }
        const KeepsakeStatus status = relay_->status(taskID, cancelled);
        if (status.kind == KeepsakeStatus::Kind::success) {
            finishLive(id, status.value, cancelled);
            return;
        }
        if (status.kind == KeepsakeStatus::Kind::failed) {
            step([&] { useLibrary(id, status.value); });
            return;
        }
        // A status that is neither success nor failure keeps the loop going. The waits are 3.0,
        // 3.5, 4.0 and 4.5 seconds, then 5.0 from there on.
        wait = pollInterval(attempt);
    }
}

void KeepsakeKeeper::Core::finishLive(const kit::UUID& id, const std::string& modelPath,
                                      const Cancellation& cancelled)
{
    std::string bytes;
    try {
        bytes = relay_->download(modelPath, cancelled);
    } catch (const KeepsakeRelayClient::DownloadError&) {
        step([&] { useLibrary(id, "download"); });
        return;
    }
    if (cancelled->load()) {
        step([&] { useLibrary(id, "consent-off"); });
        return;
    }
    // One queue step writes the model and then updates the record, so no other operation comes
    // between them and the record names the file only once it is written.
    step([&] {
        const std::string file = KeepsakeStore::modelFileName(id);
        try {
            writeModel(bytes, file);
        } catch (const std::exception&) {
            useLibrary(id, "download");
            return;
        }
        KeepsakeRecord* record = index_.find(id);
        // A record that is already ready keeps its source and file name.
        if (record == nullptr || record->state == KeepsakeState::ready) {
            return;
        }
        record->state = KeepsakeState::ready;
        record->source = KeepsakeSource::tripoLive;
        record->modelFile = file;
        record->fallbackReason.reset();
        commit();
    });
}

} // namespace tessavin
