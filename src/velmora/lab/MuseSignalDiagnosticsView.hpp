#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/MuseCoverage.hpp"
#include "tessavin/headband/MuseReplayReport.hpp"
#include "tessavin/headband/MuseStreamHealth.hpp"
#include "velmora/lab/MuseReplayModel.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class HeadbandLiveModel;

/// The lab's signal-chain page: how much of the live headband data got through each stage of the chain,
/// the health of each incoming stream, the feedback verdict, the local raw recording with its markers, and
/// an offline replay of a saved recording with its comparison report. It computes nothing itself; it reads
/// the headband model and its own replay model, which it makes when it comes on screen and cancels when it
/// leaves. Redrawn when either model or the interface language announces a change.
struct MuseSignalDiagnosticsView {
    std::shared_ptr<HeadbandLiveModel> muse;
    /// What the page's replay model is made with (panels, main queue, workers).
    MuseReplayModel::Services replayServices;
    /// The system uptime the ages of the last packets are measured against; the system's when none.
    std::shared_ptr<const kit::UptimeClock> uptimeClock;

    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The streams in the order their rows show.
    static constexpr std::string_view streamOrder[] = {"eeg", "accel", "gyro", "optics", "ppg"};

    /// The builders of the page's repeated parts: the coverage strip (live and replayed), one stream's
    /// health row at the given uptime, and the lines of a replay report, each its own element of the page.
    static kit::View coverage(const tessavin::MuseCoverage& coverage);
    static kit::View healthRow(const std::string& stream, const tessavin::MuseStreamHealth& health,
                               double uptime);
    static void appendReport(std::vector<kit::View>& items, const tessavin::MuseReplayReport& report);

  private:
    kit::View page(const std::shared_ptr<MuseReplayModel>& replay) const;
    void appendLive(std::vector<kit::View>& items) const;
    void appendRecording(std::vector<kit::View>& items) const;
    static void appendReplay(std::vector<kit::View>& items, const std::shared_ptr<MuseReplayModel>& replay);
};

} // namespace velmora
