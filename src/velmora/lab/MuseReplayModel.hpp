#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "kit/desktop/FilePanels.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/headband/MuseReplayReport.hpp"
#include "velmora/lab/MuseReplayWorkers.hpp"

namespace velmora {

/// Lets the user pick a saved raw headband journal and re-analyses it away from the main thread, then
/// publishes the report or the error text for the signal chain view. It reads the chosen file and nothing
/// else: no headband, no world, no writes. Main thread only; always owned by a shared pointer, because the
/// outcome on its way back holds the model until it is published.
class MuseReplayModel final : public std::enable_shared_from_this<MuseReplayModel> {
  public:
    using Job = MuseReplayWorkers::Job;
    /// Where a replay's work runs; tests keep the job and run it when they choose.
    using Executor = std::function<void(Job)>;
    /// The analysis itself: the journal and the question "cancelled yet?".
    using Analysis =
        std::function<tessavin::MuseReplayReport(const std::filesystem::path&, const std::function<bool()>&)>;

    struct Services {
        std::shared_ptr<kit::FilePanels> panels;
        /// The main queue the outcome returns through; the process's when none is given.
        kit::MainQueue* mainQueue = nullptr;
        /// The process's utility workers when empty.
        Executor executor;
        /// The saved journal replay when empty.
        Analysis analysis;
        /// The window the open panel attaches to.
        std::optional<int> window;
    };

    explicit MuseReplayModel(Services services);
    MuseReplayModel(const MuseReplayModel&) = delete;
    MuseReplayModel& operator=(const MuseReplayModel&) = delete;

    /// Announced before `busy`, `report` or `error` changes.
    kit::Signal<> willChange;

    /// Asks for a journal and, once one is confirmed, replays it. Does nothing while a replay runs: the view
    /// disables its button then, and a second run would leave the first one's outcome nowhere to go.
    void choose();
    /// Asks the running analysis to stop at its next check; the outcome still arrives as usual.
    void cancel();

    bool busy() const { return busy_; }
    const std::optional<tessavin::MuseReplayReport>& report() const { return report_; }
    const std::optional<std::string>& error() const { return error_; }

  private:
    using Outcome = std::variant<tessavin::MuseReplayReport, std::string>;

    void start(const std::filesystem::path& url);
    void publish(Outcome outcome);
    static Outcome analyse(const Analysis& analysis, const std::filesystem::path& url,
                           const std::shared_ptr<std::atomic<bool>>& cancelled);

    Services services_;
    bool busy_ = false;
    std::optional<tessavin::MuseReplayReport> report_;
    std::optional<std::string> error_;
    // The running worker's cancellation flag; cleared when its outcome is published.
    std::shared_ptr<std::atomic<bool>> worker_;
};

} // namespace velmora
