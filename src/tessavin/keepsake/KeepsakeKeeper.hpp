#pragma once

#include "tessavin/keepsake/KeepsakeClock.hpp"
#include "tessavin/keepsake/KeepsakeIndex.hpp"
#include "tessavin/keepsake/KeepsakeLibrarySource.hpp"
#include "tessavin/keepsake/KeepsakeMode.hpp"
#include "tessavin/keepsake/KeepsakeRelayClient.hpp"
#include "tessavin/keepsake/KeepsakeRound.hpp"
#include "tessavin/keepsake/KeepsakeStore.hpp"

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
#include <vector>

namespace tessavin {

/// The one owner of a data directory's keepsake index while the application runs. Turns finished rounds
/// into keepsakes, makes each one real (live through the relay or from the library), writes the models
/// and the index, and reports every committed index through `onChange`.
///
/// Every operation runs on the keeper's serial queue; each live keepsake runs on a worker thread of its
/// own that returns to the queue for every change of the index. The destructor waits for those workers;
/// it must not run on the queue (so not from `onChange`).
class KeepsakeKeeper {
  public:
    using OnChange = std::function<void(const KeepsakeIndex&)>;

    struct Configuration {
        std::filesystem::path dataDirectory;
        std::optional<KeepsakeRelayClient> relay;
        std::optional<KeepsakeLibrarySource> library;
        std::shared_ptr<KeepsakeClock> clock;
        bool writable = true;
        /// Called on the keeper's queue with each committed index (also when saving it failed).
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
    /// Records new rounds and moves every pending keepsake on; returns without waiting for the network.
    void sync(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode);
    /// Notes the first presentation of a ready keepsake.
    void markPresented(const kit::UUID& id);
    /// Returns once no live keepsake is being worked on.
    void waitUntilIdle();

    bool isWritable() const { return writable_; }
    const std::optional<std::filesystem::path>& preservedIndex() const { return preservedIndex_; }
    const KeepsakeStore& store() const { return store_; }

  private:
    struct Task {
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
        std::thread thread;
    };
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    void open(const std::filesystem::path& dataDirectory);
    void openReadOnly();
    void appendNewRounds(const std::vector<KeepsakeRound>& rounds, const KeepsakeMode& mode, kit::Date now);
    void moveOn(const kit::UUID& id, const KeepsakeMode& mode, kit::Date now);
    void retryFailures();
    bool isRunning(const kit::UUID& id);
    void cancelRunning();

    void start(const kit::UUID& id);
    void runLive(const kit::UUID& id, const Cancellation& cancelled);
    void poll(const kit::UUID& id, const std::string& taskID, const Cancellation& cancelled);
    void finishLive(const kit::UUID& id, const std::string& modelPath, const Cancellation& cancelled);
    void useLibrary(const kit::UUID& id, const std::string& reason);
    std::optional<std::string> libraryModel(const KeepsakeRecord& record, std::string& itemID);
    void writeModel(const std::string& bytes, const std::string& file);
    bool commit();
    void saveIfBehind();

    KeepsakeStore store_;
    bool writable_;
    std::optional<std::filesystem::path> preservedIndex_;
    KeepsakeIndex index_;
    std::optional<KeepsakeRelayClient> relay_;
    std::optional<KeepsakeLibrarySource> library_;
    std::shared_ptr<KeepsakeClock> clock_;
    OnChange onChange_;
    bool retriedFailures_ = false;
    std::set<kit::UUID> held_;
    /// The last commit did not reach the disk: the next operation saves the whole index again.
    bool diskBehind_ = false;

    std::mutex runningMutex_;
    std::condition_variable idle_;
    std::map<kit::UUID, Task> running_;
    std::vector<Task> ended_; // workers done with their keepsake, joined at the next start or at the end

    kit::SerialQueue queue_{"keepsake keeper"};
};

} // namespace tessavin
