#pragma once

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/HttpClient.hpp"
#include "kit/foundation/Published.hpp"
#include "kit/foundation/Resources.hpp"
#include "tessavin/keepsake/KeepsakeClock.hpp"
#include "tessavin/keepsake/KeepsakeKeeper.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"
#include "velmora/app/KeepsakeController.hpp"
#include "velmora/world/keepsake/KeepsakeWorldFeed.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora {

/// The application side of keepsakes: opens the keeper beside the record, hands it every finished round
/// with the mode the user's consent decides, asks for that consent once, publishes the keeper's records and
/// sends the world its keepsake scene. Main thread only; the keeper is reached from a worker of its own.
class AppKeepsakeController final : public KeepsakeController,
                                    public std::enable_shared_from_this<AppKeepsakeController> {
  public:
    /// What the controller asks of a keeper: the real one, or a stand-in that records.
    class Keeper {
      public:
        virtual ~Keeper() = default;
        virtual tessavin::KeepsakeIndex current() = 0;
        virtual bool indexSaved() = 0;
        virtual void sync(const std::vector<tessavin::KeepsakeRound>& rounds,
                          const tessavin::KeepsakeMode& mode) = 0;
        virtual void markPresented(const kit::UUID& id) = 0;
    };
    using KeeperFactory = std::function<std::shared_ptr<Keeper>(tessavin::KeepsakeKeeper::Configuration)>;
    /// The keeper of the keepsake store.
    static std::shared_ptr<Keeper> makeRealKeeper(tessavin::KeepsakeKeeper::Configuration configuration);

    struct Services {
        /// The preferences suite shared with the model and the gift card.
        std::shared_ptr<kit::Defaults> defaults;
        /// The file system that suite writes with, to tell whether a consent reached its file; the local one
        /// when empty.
        std::shared_ptr<kit::FileSystem> defaultsFileSystem;
        /// The world that shows the keepsakes (held weakly); none: no scene goes anywhere.
        std::weak_ptr<KeepsakeWorldFeed> feed;
        /// Where the relay endpoint variable is read; none set unless the program hands its own in.
        kit::Environment environment{kit::Environment::Variables{}};
        /// The program's resources: the build info and the keepsake library.
        const kit::Resources* resources = nullptr;
        /// The relay's transport; none: no relay even when an endpoint is set.
        std::shared_ptr<kit::HttpClient> relayHttp;
        /// The version the relay is told; empty: "dev".
        std::string appVersion;
        /// The keeper's time and waits; the system's when empty.
        std::shared_ptr<tessavin::KeepsakeClock> clock;
        /// The keeper's file system; the local one when empty.
        std::shared_ptr<kit::FileSystem> fileSystem;
        /// Makes a keeper; a real one when empty.
        KeeperFactory makeKeeper;
        /// Runs an opening off the main thread; one worker of the controller's own when empty.
        std::function<void(std::function<void()>)> background;
        /// Runs a job on the main thread later; the main queue when empty.
        std::function<void(std::function<void()>)> toMain;
    };

    static std::shared_ptr<AppKeepsakeController> make(Services services);
    ~AppKeepsakeController() override;
    AppKeepsakeController(const AppKeepsakeController&) = delete;
    AppKeepsakeController& operator=(const AppKeepsakeController&) = delete;

    kit::Published<std::vector<tessavin::KeepsakeRecord>> records;
    kit::Published<bool> enabled{false};
    kit::Published<bool> decided{false};

    // KeepsakeController
    void start(const std::filesystem::path& dataDirectory, bool writable,
               const tessavin::SessionSnapshot& snapshot) override;
    void observe(const tessavin::SessionSnapshot& snapshot, bool force) override;
    bool launchedReadOnly() const override { return launch_ && !launch_->writable; }
    void reopenWritable() override;

    bool offersChoice(const tessavin::SessionSnapshot& snapshot) const;
    void setEnabled(bool on);
    void showKeepsake(const kit::UUID& id);
    std::optional<tessavin::KeepsakeRecord> record(const std::optional<kit::UUID>& id) const;
    std::vector<tessavin::KeepsakeRecord> visibleRecords() const;
    bool configured() const { return endpoint_.has_value(); }
    /// The store's first index has reached the world, no keeper call is under way and no keepsake is still
    /// arriving: until then the controller sends the world a new scene of its own when the load, the call or
    /// the arrival's presentation lands, replacing whatever scene another sent meanwhile.
    bool settled() const;
    /// Returns once the keeper calls handed over so far (and any opening under way) have run; what they
    /// report still waits for the main thread.
    void waitForKeeperCalls();
    const std::optional<std::string>& endpoint() const { return endpoint_; }

    /// The world's keepsake scene of the records: only shown ones; a ready one only with a model file that
    /// stays inside the keepsake folder.
    static tessavin::KeepsakeScene scene(const std::vector<tessavin::KeepsakeRecord>& records,
                                         const std::optional<std::filesystem::path>& directory);

    static constexpr const char* offeredRoundKey = "keepsakesOfferedRound";

  private:
    struct Launch {
        std::filesystem::path dataDirectory;
        bool writable = true;
    };
    /// Stamps every keeper index before it is applied, across every keeper this controller makes.
    struct Generation {
        std::mutex lock;
        std::int64_t value = 0;
        std::int64_t next();
    };

    explicit AppKeepsakeController(Services services);

    void open(const Launch& launch);
    void apply(const tessavin::KeepsakeIndex& index, std::int64_t stamp, bool saved);
    void refreshConsent();
    bool awaitsOffer(const tessavin::SessionSnapshot& snapshot) const;
    bool activeRoundIsFresh(const tessavin::SessionSnapshot& snapshot) const;
    void hand(std::vector<tessavin::KeepsakeRound> rounds, const tessavin::KeepsakeMode& mode);
    void storeConsent(bool on);
    /// Stores the consent; true when the suite's file holds it.
    bool writeConsent(bool on);
    tessavin::KeepsakeKeeper::OnChange changeHandler();
    void runInBackground(std::function<void()> job);

    Services services_;
    std::optional<std::string> endpoint_;
    std::shared_ptr<Keeper> keeper_;
    std::optional<std::filesystem::path> keepsakeDirectory_;
    std::weak_ptr<KeepsakeWorldFeed> feed_;
    kit::Date startedAt_ = tessavin::KeepsakeIndex::distantFuture;
    std::set<kit::UUID> known_;
    std::optional<tessavin::KeepsakeMode> lastMode_;
    std::optional<tessavin::SessionSnapshot> latest_;
    std::shared_ptr<Generation> generation_ = std::make_shared<Generation>();
    std::optional<Launch> launch_;
    std::int64_t launchCount_ = 0;
    std::int64_t appliedStamp_ = 0;
    /// The last applied index did not reach the disk: the keeper is handed an empty sync to try again.
    bool appliedUnsaved_ = false;
    /// Keeper calls handed over and not finished yet.
    int syncsInFlight_ = 0;
    /// A consent the file did not take: it holds for this run and is written again at each refresh.
    bool consentUnsaved_ = false;
    /// Keeper calls run here, one at a time and in order, never on the main thread.
    std::shared_ptr<kit::SerialQueue> keeperQueue_;
    std::shared_ptr<kit::SerialQueue> openingQueue_;
};

} // namespace velmora
