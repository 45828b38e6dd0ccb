/*
 * Advances the whole model by one step in a fixed order: pending scan, transport events, bridge
 * exit, recovery, pipeline, journal, eye state, stream expiry, rates and training. Events come
 * early so that the later steps judge current data. The journal's audit follows pipeline_.tick so
 * that it describes the state after that step. When there is nothing to do, the tick returns
 * before the revision changes.
 */
#include <algorithm>
#include <cmath>

#include "tessavin/headband/MuseFeatureAudit.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

using Phase = tessavin::MuseConnectionRecovery::Phase;
using Action = tessavin::MuseConnectionRecovery::Action;

constexpr std::array<const char*, 5> expiringStreams = {"eeg", "accel", "gyro", "optics", "ppg"};

bool allEmpty(const std::array<std::vector<double>, 4>& traces)
{
    return std::all_of(traces.begin(), traces.end(),
                       [](const std::vector<double>& trace) { return trace.empty(); });
}

} // namespace

void HeadbandLiveModel::tick(double now)
{
    launchManualScan(now);
    // A bridge being let go may outlast its connection: what its stop schedule did is logged even when
    // the rest of the tick has nothing to do.
    for (const MuseReleaseNote& note : transport_->drainReleaseNotes()) {
        record(note.code, note.message);
    }
    auto drained = transport_->drain();
    // The drain has already taken events and issue out of the transport, so the tick may stop here
    // only if both are empty; otherwise they would be lost.
    if (drained.events.empty() && !drained.issue && canSkipIdleTick()) {
        return;
    }
    if (drained.issue) {
        reportTransportIssue(*drained.issue, now);
    }
    dispatchDrained(drained.events, now);
    noticeBridgeExit(now);
    pollRecovery(now);
    publishRecoveryTimes(now);
    pipeline_.tick(now);
    appendTickToJournal(now);
    updateEyeObservation(wallNow());
    expireStreams(now);
    refreshObservedRates();
    advanceTraining(now);
    bumpRevision();
}

// The tests cover state that the rest of the tick would change or publish. New state that tick
// acts on needs a test here too, or it stays frozen while the model is idle.
bool HeadbandLiveModel::canSkipIdleTick() const
{
    if (state_ != "idle" && state_ != "disconnected" && state_ != "ready") {
        return false;
    }
    if (transport_->isRunning() || processWasRunning_) {
        return false;
    }
    if (recovery_.phase() != Phase::stopped || recovery_.due() || recovery_.connectedAt() ||
        manualScanDeadline_) {
        return false;
    }
    if (activity_ || training_.isRunning() || journal_ || !journalBatch_.empty() || recordingURL_) {
        return false;
    }
    if (pipeline_.metadata() || !pipeline_.health().empty()) {
        return false;
    }
    if (hasReceivedEEG_ || !firstSeen_.empty() || !lastSeen_.empty() || !latest_.empty() ||
        !observedRates_.empty() || !allEmpty(waveforms_) || !opticalWaveform_.empty()) {
        return false;
    }
    // publishRecoveryTimes still has to bring these two in line, so one more full tick is needed
    // while they differ.
    if (connectionDuration_ != 0 || disconnectCount_ != recovery_.interruptions()) {
        return false;
    }
    if (pendingEyeStart_ || eyeState_ != tessavin::EyeObservationState::unknown ||
        eyeEstimator_.stage() != tessavin::EyeReferenceStage::none ||
        eyeReferenceGeneration_ != pipeline_.referenceGeneration()) {
        return false;
    }
    const auto& snapshot = pipeline_.analyzer().snapshot();
    return !snapshot.calibration.isCollecting && !snapshot.windowEnd && !snapshot.motion.isFresh &&
           !snapshot.pulse.isValid && pipeline_.feedback() == tessavin::PhysiologyTrend::unknown;
}

void HeadbandLiveModel::reportTransportIssue(const std::string& issue, double now)
{
    publish(lastError_, issue);
    // The boundary is set before the events of this drain are dispatched. Its journal entry is
    // appended directly, not batched, and so comes ahead of those events in the recording too.
    pipeline_.boundary();
    if (journal_) {
        journal_->append({tessavin::MuseJournalEntry("action", now, std::nullopt, std::string("boundary"))});
    }
    record("transport", issue);
}

// Journals and dispatches the drained events in order; an event that sends the recovery into its pause,
// or the connection into "disconnected", drops the ones behind it. True when every event was handled.
bool HeadbandLiveModel::dispatchDrained(std::vector<tessavin::RuriRirideEvent>& events, double now)
{
    for (auto& event : events) {
        // The copy is batched before the event is handled, so events the pipeline rejects are
        // recorded as well. If handling the event closes the recording, stopRawRecording still
        // flushes it. That is also why journal_ is tested again for each event.
        if (journal_) {
            if (auto copy = event.recordable()) {
                journalBatch_.emplace_back("event", now, std::move(*copy));
            }
        }
        receive(event, now);
        if (recovery_.phase() == Phase::waiting ||
            (recovery_.phase() == Phase::stopped && state_ == "disconnected")) {
            return false;
        }
    }
    return true;
}

void HeadbandLiveModel::noticeBridgeExit(double now)
{
    // Reacts to the change from running to ended. The model's own shutdowns clear
    // processWasRunning_, so they do not count as an exit here, and clearing it below makes one
    // exit report once.
    if (!processWasRunning_ || transport_->isRunning()) {
        return;
    }
    processWasRunning_ = false;
    const std::string exitText = transport_->exitDescription().value_or("采集桥进程已结束");
    // While a recovery is active, the exit is one more failure to retry. Otherwise the remembered
    // name is dropped and the model ends as "unavailable".
    if (recovery_.phase() != Phase::stopped) {
        recoverConnection("helperExit", exitText, now);
        return;
    }
    publish(devices_, std::vector<tessavin::MuseDevice>{});
    reconnectName_.reset();
    setState("unavailable", exitText);
    publish(lastError_, exitText);
    record("helperExit", exitText);
}

void HeadbandLiveModel::pollRecovery(double now)
{
    switch (recovery_.poll(now)) {
    case Action::discover:
        rediscover(now);
        break;
    case Action::timeout:
        // The phase still shows which wait ran out, because it is read before recoverConnection
        // changes it.
        recoverConnection(
            "recoveryTimeout",
            recovery_.phase() == Phase::releasing ? "采集桥释放超时，请重新扫描" : "扫描或连接超时", now);
        break;
    case Action::streamStalled:
        recoverConnection("streamStalled", "蓝牙连接仍在，但脑电数据已停止 12 秒，重新建立采集", now);
        break;
    case Action::none:
        break;
    }
}

void HeadbandLiveModel::publishRecoveryTimes(double now)
{
    // Without a connection the duration is 0, and a connection time later than now is held at 0 as
    // well.
    const double duration = recovery_.connectedAt() ? std::max(0.0, now - *recovery_.connectedAt()) : 0.0;
    if (duration != connectionDuration_) {
        publish(connectionDuration_, duration);
    }
    if (disconnectCount_ != recovery_.interruptions()) {
        publish(disconnectCount_, recovery_.interruptions());
    }
    if (auto due = recovery_.due()) {
        // Rounded up, so 2.3 seconds left show as 3, and 0 appears only once the time is reached
        // or past.
        const auto seconds = static_cast<long long>(std::max(0.0, std::ceil(*due - now)));
        // The Chinese source text, which the card says in the interface's language as a whole.
        publish(retryDescription_,
                L10n::substitute("将在 {0} 秒后重新扫描（{1}/3）",
                                 {std::to_string(seconds), std::to_string(recovery_.attempts())}));
    }
}

void HeadbandLiveModel::appendTickToJournal(double now)
{
    if (!journal_) {
        return;
    }
    // The tick entry closes the batch, behind the events of the same tick, and everything goes to
    // the writer in one append.
    tessavin::MuseJournalEntry tickEntry("tick", now);
    tickEntry.audit = tessavin::MuseFeatureAudit::of(pipeline_, now);
    journalBatch_.push_back(std::move(tickEntry));
    journal_->append(std::move(journalBatch_));
    journalBatch_.clear();
    // A write error ends the recording at once, and stopRawRecording lets the writer go, so later
    // ticks do not keep appending to it.
    if (auto failure = journal_->error()) {
        publish(recordingError_, *failure);
        stopRawRecording();
    }
}

void HeadbandLiveModel::expireStreams(double now)
{
    for (const char* stream : expiringStreams) {
        auto seen = lastSeen_.find(stream);
        // A stream that was never seen counts as seen at 0. It can pass as expired, but then there
        // is usually nothing to erase.
        const double last = seen == lastSeen_.end() ? 0.0 : seen->second;
        if (now - last <= streamExpiry) {
            continue;
        }
        auto entry = latest_.find(stream);
        if (entry != latest_.end()) {
            willChange.emit();
            latest_.erase(entry);
        }
        const std::string name(stream);
        // The optical trace goes only when neither optical stream has values left. If both expire
        // in one tick, the pass for "optics" still finds "ppg" and leaves the trace, and the pass
        // for "ppg" then clears it.
        if (name == "eeg") {
            clearTrace(name);
        } else if ((name == "optics" || name == "ppg") && !latest_.contains("optics") &&
                   !latest_.contains("ppg")) {
            clearTrace(name);
        }
    }
}

void HeadbandLiveModel::refreshObservedRates()
{
    // Built from nothing each time, so a stream that no longer has a rate drops out of the
    // published map.
    std::map<std::string, double> rates;
    for (const auto& [stream, health] : pipeline_.health()) {
        if (health.observedRate) {
            rates.emplace(stream, *health.observedRate);
        }
    }
    if (rates != observedRates_) {
        publish(observedRates_, std::move(rates));
    }
}

void HeadbandLiveModel::advanceTraining(double now)
{
    if (!training_.isRunning()) {
        return;
    }
    // The session gets this tick's measurement before its length is checked, so the last one still
    // counts. A missing measurement is passed on as nullopt and time goes on being handled by the
    // session.
    training_.tick(now, trainingMeasurement());
    if (training_.elapsedSeconds() >= training_.plannedDuration() && !trainingFinished_) {
        finishTraining();
    }
}

} // namespace velmora
