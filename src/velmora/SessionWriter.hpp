#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/WrittenBy.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "velmora/RecordOpening.hpp"
#include "velmora/SessionRestoreResult.hpp"
#include "velmora/SessionWriteResult.hpp"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

/// The application's one way to the record store. It owns the store of a writable instance and runs
/// every save, retry, reload and restore on one serial worker queue, so file work never blocks the
/// interface and no two store operations overlap. Each operation reports through a completion, which
/// is handed to the caller's queue (the main queue unless another is given).
///
/// Two orderings hold that a naive queue would break:
/// - a retry does its work where it was queued, so a save queued after it always lands after it, and
///   a `flush` queued after a retry waits for the retried save;
/// - a writer claimed after the instance ran read-only trusts only the primary bytes the read-only
///   load saw: a record the other instance changed meanwhile is kept, the window's document goes to a
///   conflict copy, and a reload adopts the newer record.
class SessionWriter {
  public:
    /// Hands a completion to the thread that should run it.
    using Deliver = std::function<void(std::function<void()>)>;

    /// What the writer and its stores are made with; every field has a default (system clock, real
    /// file system, the user's calendar, the main queue, this build's provenance).
    struct Environment {
        tessavin::SessionStore::Clock now;
        std::shared_ptr<kit::FileSystem> fileSystem;
        std::optional<kit::Calendar> calendar;
        Deliver deliver;
        std::optional<tessavin::WrittenBy> provenance;
    };

    /// Creates the store, stamps it, claims the writer lock and loads the record, on the calling thread.
    /// Throws the load's error (the store, and any lock it took, is released).
    static RecordOpening open(const std::filesystem::path& url, Environment environment = {});
    /// A writer when the lock can be taken now, else none. `knownPrimaryBytes` are the bytes the
    /// read-only opening read (`RecordOpening::primaryBytes`): the store loads the record at once but
    /// trusts only those bytes, so the first save of an older document over a changed record becomes a
    /// conflict copy. Runs on the calling thread.
    static std::shared_ptr<SessionWriter> claim(const std::filesystem::path& url,
                                                const std::optional<std::string>& knownPrimaryBytes,
                                                Environment environment = {});

    /// A writer over an opened store.
    explicit SessionWriter(std::unique_ptr<tessavin::SessionStore> store, Deliver deliver = {});
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;
    /// Runs every operation already queued (their completions are still delivered), then stops.
    ~SessionWriter();

    void save(tessavin::SessionSnapshot snapshot, std::function<void(SessionWriteResult)> completion = {});
    /// After a failed save: a plain save while the store is not blocked, else the guarded retry, which
    /// replaces a blocked store only when the primary still holds exactly the bytes this writer trusts.
    void retry(tessavin::SessionSnapshot snapshot, std::function<void(SessionWriteResult)> completion = {});
    /// Replaces the store by a fresh one loaded from disk.
    void reload(std::function<void(SessionRestoreResult)> completion);
    /// Replaces the record with a daily snapshot file.
    void restore(std::filesystem::path snapshot, std::function<void(SessionRestoreResult)> completion);
    /// Ready once every operation queued before it has finished: the last save's or retry's result.
    std::future<SessionWriteResult> flush();
    /// The same, answered through the completion on the caller's queue, so the main thread never waits.
    void flush(std::function<void(SessionWriteResult)> completion);

    const std::string& queueLabel() const { return queue_.label(); }

  private:
    void runSave(const tessavin::SessionSnapshot& snapshot,
                 const std::function<void(SessionWriteResult)>& completion);
    void runGuardedRetry(const tessavin::SessionSnapshot& snapshot,
                         const std::function<void(SessionWriteResult)>& completion);
    void finishWrite(SessionWriteResult result, const std::function<void(SessionWriteResult)>& completion);
    template <class Result> void deliver(const std::function<void(Result)>& completion, Result result);

    std::unique_ptr<tessavin::SessionStore> store_;
    std::optional<std::string> trustedPrimaryBytes_;
    SessionWriteResult latest_;
    Deliver deliver_;
    kit::SerialQueue queue_; // last: its worker stops before the state it uses goes away
};

} // namespace velmora
