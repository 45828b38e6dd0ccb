/*
 * Runs training sessions and keeps their history. trainingMeasurement turns the analysis snapshot
 * into a measurement for the session's mode, and the tick hands it to the session. finishTraining
 * puts the summary at the front of the list and saves. A save rewrites the whole list, so a failed
 * read blocks saving to keep the unreadable file intact, until reloadStoredHistory clears the
 * block and tries again.
 */
#include <algorithm>

#include "tessavin/headband/MuseWorldInputAdapter.hpp"
#include "tessavin/headband/PhysiologySignalBlocker.hpp"
#include "velmora/headband/HeadbandExport.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

using tessavin::BiofeedbackMeasurement;
using tessavin::BiofeedbackMode;

// The first condition that fails gives the reason, from arrival through signal and motion to
// calibration. Without arriving data the answer is "noData" even if the band is moving. A reason
// comes back even when nothing is wrong: "baselineChannels".
std::optional<std::string> mindReason(const tessavin::PhysiologySnapshot& snapshot, bool arriving)
{
    if (!arriving) {
        return "noData";
    }
    if (!snapshot.eegAvailable()) {
        return std::string(tessavin::toString(snapshot.signalBlocker));
    }
    if (!snapshot.motion.isFresh) {
        return "motionUnavailable";
    }
    if (snapshot.motion.moving) {
        return "artifact";
    }
    return snapshot.calibration.isReady ? "baselineChannels" : "uncalibrated";
}

} // namespace

std::optional<BiofeedbackMeasurement> HeadbandLiveModel::trainingMeasurement() const
{
    const auto mode = training_.mode();
    // Nullopt means there is nothing to measure at all. Missing data during a connected session is
    // reported further down as a measurement with a reason.
    if (state_ != "connected" || !mode || !tessavin::accountsCoverage(*mode)) {
        return std::nullopt;
    }
    const auto& snapshot = pipeline_.analyzer().snapshot();
    if (*mode == BiofeedbackMode::body) {
        return tessavin::MuseWorldInputAdapter::bodyMeasurement(snapshot, snapshot.motion.isFresh);
    }
    const double now = uptime();
    if (*mode == BiofeedbackMode::mind) {
        const bool arriving = hasReceivedEEG_ && pipeline_.fresh("eeg", now);
        // Arriving data and a readable result are reported separately: both trends must be known
        // for the second.
        const bool interpretable = snapshot.mind.trend != tessavin::PhysiologyTrend::unknown &&
                                   snapshot.focus.trend != tessavin::PhysiologyTrend::unknown;
        return BiofeedbackMeasurement(arriving && snapshot.eegAvailable(), std::nullopt, std::nullopt,
                                      arriving, interpretable, mindReason(snapshot, arriving));
    }
    // Either optical stream is enough to count as arriving.
    const bool pulseArriving = pipeline_.fresh("ppg", now) || pipeline_.fresh("optics", now);
    if (!pulseArriving) {
        return BiofeedbackMeasurement(false, std::nullopt, std::nullopt, false, false, "noData");
    }
    // A band whose wearing state is unknown counts as not worn. The pulse rate is passed on only
    // when valid, so a doubtful candidate does not enter the session.
    const bool valid = snapshot.headbandOn == true && snapshot.pulse.isValid;
    return BiofeedbackMeasurement(valid, valid ? snapshot.pulse.candidateBPM : std::nullopt, std::nullopt,
                                  true, valid, "pulseQuality");
}

void HeadbandLiveModel::setSelectedTrainingMode(BiofeedbackMode mode)
{
    publish(selectedTrainingMode_, mode);
}

void HeadbandLiveModel::setTrainingMinutes(double minutes)
{
    publish(trainingMinutes_, minutes);
}

void HeadbandLiveModel::startTraining()
{
    if (training_.isRunning()) {
        return;
    }
    // Minutes become seconds here, 10 giving 600, the unit advanceTraining compares with the
    // elapsed time. The session gets both clocks: wall time and uptime.
    training_.start(selectedTrainingMode_, trainingMinutes_ * 60, wallNow(), uptime());
    trainingFinished_ = false;
    bumpRevision();
}

void HeadbandLiveModel::toggleTrainingPause()
{
    if (training_.isPaused()) {
        training_.resume(uptime());
    } else {
        training_.pause(uptime());
    }
    bumpRevision();
}

void HeadbandLiveModel::finishTraining()
{
    // Without a summary from the session, the list, the finished flag and the file stay as they
    // are.
    auto summary = training_.stop(uptime());
    if (!summary) {
        return;
    }
    willChange.emit();
    summaries_.insert(summaries_.begin(), std::move(*summary));
    trainingFinished_ = true;
    saveHistory();
    bumpRevision();
}

void HeadbandLiveModel::saveHistory()
{
    // The summaries in memory stay even when saving is blocked; only the file is left alone.
    if (historyReadFailed_ || historyWritesPaused_) {
        return;
    }
    try {
        files_->createDirectories(historyURL_.parent_path());
        // An atomic write replaces the file as a whole, so an interrupted save does not leave half
        // a history behind.
        files_->writeAtomically(historyURL_,
                                kit::encodeJson(kit::toJson(summaries_), kit::JsonStyle::pretty));
    } catch (const std::exception& error) {
        publish(historyError_, "训练记录保存失败：" + HeadbandExport::describe(error));
        return;
    }
    if (historyError_) {
        publish(historyError_, std::nullopt);
    }
}

void HeadbandLiveModel::deleteSummary(const kit::UUID& id)
{
    willChange.emit();
    // An unknown id removes nothing, yet the list is still saved.
    std::erase_if(summaries_, [&](const tessavin::BiofeedbackSummary& summary) { return summary.id == id; });
    saveHistory();
}

// A failed export says so and leaves saving on: the history file was neither read nor written.
void HeadbandLiveModel::exportSummaries()
{
    HeadbandExport::offer(
        *filePanels_, *files_, L10n::text("Sorelle-训练记录.json"), kit::toJson(summaries_), {"startedAt"},
        [this](const std::string& description) { publish(historyError_, "导出失败：" + description); });
}

void HeadbandLiveModel::loadHistory()
{
    // A missing file is a normal empty history, not an error, and does not block saving.
    if (!files_->exists(historyURL_)) {
        publish(summaries_, std::vector<tessavin::BiofeedbackSummary>{});
        return;
    }
    try {
        // Parsed into a local first, so a file that cannot be read leaves the current list
        // untouched.
        auto loaded = kit::fromJson<std::vector<tessavin::BiofeedbackSummary>>(
            kit::parseJson(files_->read(historyURL_)));
        publish(summaries_, std::move(loaded));
    } catch (const std::exception& error) {
        historyReadFailed_ = true;
        publish(historyError_, "训练记录读取失败，原文件已保留：" + HeadbandExport::describe(error));
    }
}

void HeadbandLiveModel::reloadStoredHistory()
{
    publish(historyError_, std::nullopt);
    publish(eyeHistoryError_, std::nullopt);
    // The flags are cleared before loading because loadHistory sets its own again if the file
    // still cannot be read.
    historyReadFailed_ = false;
    eyeReadFailed_ = false;
    loadHistory();
    loadEyeIntervals();
}

} // namespace velmora
