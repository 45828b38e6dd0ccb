/*
 * Follows the eye state estimated from the EEG, stores longer closures as intervals and runs the
 * personal open and closed reference. updateEyeObservation() feeds the estimator and turns its
 * state changes into a pending start or, on leaving the closed state, a call to
 * finishEyeInterval(), which saves. All of this belongs to one reference generation of the
 * pipeline: when that number changes, the running interval is ended and the eye state reset before
 * new data is used.
 */
#include "kit/foundation/CorruptFileError.hpp"
#include "velmora/headband/HeadbandExport.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

void HeadbandLiveModel::updateEyeObservation(kit::Date date)
{
    // Comes first so that `before` is read after any reset and does not carry over from the
    // previous segment.
    synchronizeEyeReference(date);
    const auto before = eyeEstimator_.state();
    const bool fresh = state_ == "connected" && hasReceivedEEG_ && pipeline_.fresh("eeg", uptime());
    // Stale data is still passed on, marked as not fresh, so the estimator can react to the gap.
    eyeEstimator_.observe(pipeline_.analyzer().snapshot(), date, fresh);
    const auto after = eyeEstimator_.state();
    if (after == before) {
        return;
    }
    const kit::Date changedAt = eyeEstimator_.stateChangedAt().value_or(date);
    // The interval must be finished before pendingEyeStart_ is overwritten below, as it holds the
    // start.
    if (before == tessavin::EyeObservationState::closed) {
        finishEyeInterval(changedAt);
    }
    pendingEyeStart_ =
        after == tessavin::EyeObservationState::closed ? std::optional<kit::Date>(changedAt) : std::nullopt;
    publish(eyeState_, after);
}

void HeadbandLiveModel::synchronizeEyeReference(kit::Date date)
{
    if (eyeReferenceGeneration_ == pipeline_.referenceGeneration()) {
        return;
    }
    // Finishing reads the estimator's last valid time and channel, so it has to happen before the
    // reset.
    finishEyeInterval(date);
    resetEyeToSegment();
}

void HeadbandLiveModel::finishEyeInterval(kit::Date date)
{
    const kit::Date lastValid =
        eyeEstimator_.lastValidAt().value_or(eyeEstimator_.stateChangedAt().value_or(date));
    // The earlier time wins: with valid data up to 100 s and a call at 105 s the interval ends at
    // 100, so a dropout is not counted as closed eyes.
    const kit::Date end = lastValid.seconds < date.seconds ? lastValid : date;
    if (!pendingEyeStart_) {
        return;
    }
    const kit::Date start = *pendingEyeStart_;
    // Cleared before the checks, so an interval that is rejected or fails to save is not taken up
    // again.
    pendingEyeStart_.reset();
    // Exactly 3.0 seconds is kept and 2.9 is not. After a failed load nothing is saved, which
    // keeps the unreadable file from being overwritten.
    if (!recordEyeIntervals_ || end.seconds - start.seconds < 3.0 || eyeReadFailed_ || historyWritesPaused_) {
        return;
    }
    tessavin::EyeClosureInterval interval{kit::UUID::random(), start, end,
                                          eyeEstimator_.channel().value_or("unknown"),
                                          std::string(tessavin::EyeClosureEstimator::algorithmVersion)};
    // The new interval goes into a copy that is published only once it has been saved, so a
    // failure leaves the shown list as it was.
    auto intervals = eyeIntervals_;
    intervals.push_back(std::move(interval));
    try {
        eyeStore_->save(intervals);
    } catch (const std::exception& error) {
        publish(eyeHistoryError_, "闭眼时间段保存失败，原文件已保留：" + HeadbandExport::describe(error));
        return;
    }
    publish(eyeHistoryError_, std::nullopt);
    publish(eyeIntervals_, std::move(intervals));
}

void HeadbandLiveModel::beginOpenEyeReference()
{
    synchronizeEyeReference(wallNow());
    // Needed when the generation is unchanged, since the call above then returns early and leaves
    // a closure running.
    finishEyeInterval(wallNow());
    eyeEstimator_.beginOpenReference(pipeline_.analyzer().snapshot().windowEnd);
    publish(eyeState_, tessavin::EyeObservationState::unknown);
    bumpRevision();
}

bool HeadbandLiveModel::beginClosedEyeReference()
{
    synchronizeEyeReference(wallNow());
    // A refusal by the estimator leaves the revision untouched and is passed to the caller.
    if (!eyeEstimator_.beginClosedReference(pipeline_.analyzer().snapshot().windowEnd)) {
        return false;
    }
    bumpRevision();
    return true;
}

std::string HeadbandLiveModel::eyeReferenceStatus() const
{
    using Stage = tessavin::EyeReferenceStage;
    switch (eyeEstimator_.stage()) {
    case Stage::none:
        return "尚未建立个人睁眼／闭眼参考";
    case Stage::collectingOpen:
        return "保持睁眼，合格片段 " + std::to_string(eyeEstimator_.acceptedOpen()) + "/12";
    case Stage::needsClosed:
        return "睁眼参考已采集；准备好后开始闭眼参考";
    case Stage::collectingClosed:
        return "保持闭眼，合格片段 " + std::to_string(eyeEstimator_.acceptedClosed()) + "/12";
    case Stage::ready:
        return "个人参考可区分 · " + eyeEstimator_.channel().value_or("—") + " · 实验估计";
    case Stage::insufficientContrast:
        return "两段脑电差异不足；维持未知，稍后可重试";
    }
    return {};
}

void HeadbandLiveModel::setRecordEyeIntervals(bool record)
{
    publish(recordEyeIntervals_, record);
    if (defaults_) {
        defaults_->setBool(recordEyeIntervalsKey, record);
    }
    // Switching off drops a closure in progress, so its earlier part is not stored if recording is
    // switched on again.
    if (!record) {
        pendingEyeStart_.reset();
    }
}

void HeadbandLiveModel::loadEyeIntervals()
{
    try {
        publish(eyeIntervals_, eyeStore_->load());
    } catch (const std::exception& error) {
        eyeReadFailed_ = true;
        publish(eyeHistoryError_, "闭眼时间段无法读取，原文件已保留：" + HeadbandExport::describe(error));
    }
}

// A failed export says so and leaves logging on: the interval file was neither read nor written.
void HeadbandLiveModel::exportEyeIntervals()
{
    // The intervals are converted to JSON here, so closures added while the panel is open are not
    // in the export.
    HeadbandExport::offer(*filePanels_, *files_, L10n::text("Sorelle-闭眼实验记录.json"),
                          kit::toJson(eyeIntervals_), {"startedAt", "endedAt"},
                          [this](const std::string& description) {
                              publish(eyeHistoryError_, "闭眼时间段导出失败：" + description);
                          });
}

} // namespace velmora
