#pragma once

#include "tessavin/keepsake/KeepsakeClock.hpp"
#include "tessavin/keepsake/KeepsakeIndex.hpp"
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"
#include "tessavin/keepsake/KeepsakeMode.hpp"
#include "tessavin/keepsake/KeepsakeRelayClient.hpp"
#include "tessavin/keepsake/KeepsakeRound.hpp"
#include "tessavin/keepsake/KeepsakeStore.hpp"

#include "kit/foundation/Outcome.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/SerialQueue.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tessavin {

/// The one owner of a data directory's keepsake index while the application runs. Turns finished rounds
/// into keepsakes, makes each one real (live through the relay or from the library), writes the models
/// and the index, and reports every committed index through `onChange`.
///
/// Every operation runs on the keeper's serial queue; each live keepsake runs on a worker thread of its
/// own that returns to the queue for every change of the index. Releasing the keeper never waits for
/// those workers: they are cancelled, end on their own threads at their next step and change nothing
/// more (no write, no `onChange`); the keeper's state lives until the last of them has ended. The
/// destructor must not run from `onChange`.
class KeepsakeKeeper {
  public:
    /// The committed index, and whether it reached the disk.
    using OnChange = std::function<void(const KeepsakeIndex&, bool saved)>;

    struct Configuration {
        std::filesystem::path dataDirectory;
        std::optional<KeepsakeRelayClient> relay;
        std::optional<KeepsakeLibrarySource> library;
        std::shared_ptr<KeepsakeClock> clock;
        bool writable = true;
        /// Called on the keeper's queue with each committed index (also when saving it failed), and again
        /// once a later attempt has saved an index that was behind.
        OnChange onChange;
        std::shared_ptr<kit::FileSystem> fileSystem; ///< the local one when absent
    };

    /// How long a live keepsake is given from its submission (or creation), in seconds.
    static constexpr double giveUpAfter = 360.0;
    static constexpr double firstWait = 3.0;
    static constexpr double resumeGrace = 20.0;
    static double pollInterval(int attempt);

    explicit KeepsakeKeeper(Configuration configuration);
    KeepsakeKeeper(const KeepsakeKeeper&) = delete;
    KeepsakeKeeper& operator=(const KeepsakeKeeper&) = delete;
    ~KeepsakeKeeper();

    KeepsakeIndex current();
    /// Whether the index as it stands is on disk (a read-only keeper has nothing to save).
    bool indexSaved();
    /// Records new rounds and moves every pending keepsake on; returns without waiting for the network.
    void sync(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode);
    /// Notes the first presentation of a ready keepsake.
    void markPresented(const kit::UUID& id);
    /// Returns once no live keepsake is being worked on.
    void waitUntilIdle();

    bool isWritable() const;
    const std::optional<std::filesystem::path>& preservedIndex() const;
    const KeepsakeStore& store() const;

  private:
    /// The keeper's state, shared with its workers so that it outlives the owner's handle while any of
    /// them still runs.
    class Core : public std::enable_shared_from_this<Core> {
      public:
        explicit Core(Configuration configuration);
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        ~Core();

        void open();
        KeepsakeIndex current();
        bool indexSaved();
        void sync(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode);
        void markPresented(const kit::UUID& id);
        void waitUntilIdle();
        /// The owner lets go: running workers are cancelled and left to end by themselves; from now on
        /// nothing they learn reaches the index, the disk or `onChange`.
        void release();

        bool writable_;
        std::optional<std::filesystem::path> preservedIndex_;
        KeepsakeStore store_;

      private:
        struct Task {
            std::shared_ptr<std::atomic<bool>> cancelled;
            std::shared_ptr<std::atomic<bool>> finished;
            std::thread thread;
        };
        using Cancellation = std::shared_ptr<std::atomic<bool>>;

        void openWritable();
        void openReadOnly();
        void appendNewRounds(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode,
                             kit::Date now);
        void moveOn(const kit::UUID& id, const KeepsakeMode& mode, kit::Date now);
        void retryFailures();
        bool isRunning(const kit::UUID& id);
        void cancelRunning();

        void start(const kit::UUID& id);
        void runLive(const kit::UUID& id, const Cancellation& cancelled);
        void poll(const kit::UUID& id, const std::string& taskID, const Cancellation& cancelled);
        void finishLive(const kit::UUID& id, const std::string& modelPath, const Cancellation& cancelled);
        void useLibrary(const kit::UUID& id, const std::string& reason);
        kit::Outcome<std::string> libraryModel(const KeepsakeRecord& record, std::string& itemID);
        void writeModel(const std::string& bytes, const std::string& file);
        bool commit();
        void report(bool saved);
        void saveIfBehind();

        /// Runs a worker's step on the queue unless the keeper has been released; a step that is skipped
        /// gives the result's empty value.
        template <class F> auto step(F&& job) -> std::invoke_result_t<F&>
        {
            using Result = std::invoke_result_t<F&>;
            return queue_.sync([this, &job]() -> Result {
                if (released_.load()) {
                    return Result();
                }
                return job();
            });
        }

        KeepsakeIndex index_;
        std::optional<KeepsakeRelayClient> relay_;
        std::optional<KeepsakeLibrarySource> library_;
        std::shared_ptr<KeepsakeClock> clock_;
        bool retriedFailures_ = false;
        std::set<kit::UUID> held_;
        /// The last commit did not reach the disk: the next operation saves the whole index again.
        bool diskBehind_ = false;

        std::atomic<bool> released_{false};
        std::mutex changeMutex_; ///< held while `onChange_` runs, so release waits out a call in progress
        OnChange onChange_;

        std::mutex runningMutex_;
        std::condition_variable idle_;
        std::map<kit::UUID, Task> running_;
        std::vector<Task> ended_; // workers done with their keepsake, joined at the next start or at the end

        kit::SerialQueue queue_{"keepsake keeper"};
    };

    std::shared_ptr<Core> core_;
};

} // namespace tessavin
