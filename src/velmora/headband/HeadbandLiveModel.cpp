/*
 * Sets the model up and carries out the user's connection commands. The constructor fills in
 * missing services, derives the file paths and loads the stored history. A scan shuts the old
 * bridge down and starts a new one, connect picks a device from that scan, and disconnect or
 * shutdown end it all. The stop commands share stopTransport, which marks the end as intentional
 * and forgets the headband so that no recovery follows.
 */
#include "velmora/headband/HeadbandLiveModel.hpp"

#include "kit/foundation/LocalFileSystem.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/headband/MuseBridgeExecutable.hpp"
#include "velmora/l10n/L10n.hpp"

namespace velmora {

namespace {

// The environment variable wins over the path under the data home.
std::string defaultHelperPath(const kit::Environment& environment)
{
    if (auto value = environment.value(MuseBridgeExecutable::environmentVariable)) {
        return *value;
    }
    return (environment.dataHome() / "Velmora" / "RuriRiride" / "RuriRiride").string();
}

} // namespace

HeadbandLiveModel::HeadbandLiveModel(std::unique_ptr<MuseTransporting> transport,
                                     std::shared_ptr<const kit::UptimeClock> uptimeClock,
                                     Environment environment)
    : transport_(std::move(transport)), uptimeClock_(std::move(uptimeClock)),
      wallClock_(environment.wallClock), defaults_(environment.defaults),
      processEnvironment_(std::move(environment.processEnvironment)), files_(environment.fileSystem),
      filePanels_(environment.filePanels), revealFile_(std::move(environment.revealFile))
{
    if (!uptimeClock_) {
        // The deleter does nothing because the shared clock is not owned by this pointer; a normal
        // one would try to delete it.
        uptimeClock_ = std::shared_ptr<const kit::UptimeClock>(&kit::SystemUptimeClock::shared(),
                                                               [](const kit::UptimeClock*) {});
    }
    if (!wallClock_) {
        wallClock_ = std::shared_ptr<const kit::WallClock>(&kit::SystemWallClock::shared(),
                                                           [](const kit::WallClock*) {});
    }
    if (!files_) {
        files_ = kit::LocalFileSystem::shared();
    }
    if (!filePanels_) {
        filePanels_ = std::make_shared<kit::NoFilePanels>();
    }
    bridgeUsable_ = environment.bridgeUsable;
    if (!bridgeUsable_) {
        // The environment is captured by copy, so the function does not depend on the model it is
        // stored in.
        bridgeUsable_ = [process = processEnvironment_](std::string_view path) {
            return MuseBridgeExecutable::isUsable(path, process);
        };
    }
    // Without a defaults store there is no saved choice to consult, so only the environment
    // decides.
    helperPath_ = defaults_ ? MuseBridgeExecutable::configuredPath(processEnvironment_, *defaults_)
                            : defaultHelperPath(processEnvironment_);
    const auto dataDirectory = environment.dataDirectory.value_or(
        tessavin::VelmoraInstance::running(processEnvironment_).dataDirectory());
    recordingDirectory_ = dataDirectory / recordingFolderName;
    historyURL_ = dataDirectory / historyFileName;
    // Dereferences files_, so the fallback above must have run by now.
    eyeStore_ = std::make_unique<tessavin::EyeObservationStore>(dataDirectory / eyeFileName, *files_);
    std::optional<bool> storedRecordEyes;
    if (defaults_) {
        storedRecordEyes = defaults_->boolValue(recordEyeIntervalsKey);
    }
    // Recording eye intervals is on unless a stored value says otherwise.
    setRecordEyeIntervals(storedRecordEyes.value_or(true));
    // Comes last because loading needs the paths, the file system and the eye store set above.
    reloadStoredHistory();
}

HeadbandLiveModel::~HeadbandLiveModel() = default;

// A state without an entry is returned as its own text.
std::string HeadbandLiveModel::statusText(const std::string& state)
{
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"scanning", "正在扫描附近的 Muse…"},
        {"connecting", "正在连接头带…"},
        {"configuring", "按实际型号配置传感器…"},
        {"connected", "真实头带已连接"},
        {"ready", "采集桥就绪"},
        {"needsUpdate", "头带固件需要在 Muse App 中更新"},
    };
    auto found = texts.find(state);
    return found == texts.end() ? state : found->second;
}

// The last look at the bridge is reused only for the same path and within bridgeCheckLifetime. A
// check time ahead of now counts as stale, so a clock that jumps back cannot keep an old answer
// alive.
bool HeadbandLiveModel::hasHelper() const
{
    const double now = uptime();
    const bool fresh = bridgeChecked_ && bridgeChecked_->first == helperPath_ &&
                       now >= bridgeChecked_->second && now - bridgeChecked_->second < bridgeCheckLifetime;
    return fresh ? bridgeWasUsable_ : lookAtBridge();
}

// Skips the stored answer and replaces it, path and time included, so the next hasHelper call can
// reuse it.
bool HeadbandLiveModel::lookAtBridge() const
{
    bridgeWasUsable_ = bridgeUsable_(helperPath_);
    bridgeChecked_ = std::make_pair(helperPath_, uptime());
    return bridgeWasUsable_;
}

bool HeadbandLiveModel::recoveryExhausted() const
{
    // The remembered name tells a recovery that gave up from a stop by the user, because
    // stopTransport clears it.
    return state_ == "disconnected" &&
           recovery_.phase() == tessavin::MuseConnectionRecovery::Phase::stopped &&
           recovery_.attempts() == tessavin::MuseConnectionRecovery::maximumAttempts &&
           reconnectName_.has_value();
}

bool HeadbandLiveModel::hasLiveEEG() const
{
    return state_ == "connected" && hasReceivedEEG_ && pipeline_.fresh("eeg", uptime());
}

bool HeadbandLiveModel::isBusy() const
{
    return state_ == "connecting" || state_ == "configuring" || state_ == "recovering";
}

void HeadbandLiveModel::setState(const std::string& state, const std::string& status)
{
    publish(state_, state);
    publish(status_, status);
}

void HeadbandLiveModel::bumpRevision()
{
    publish(revision_, revision_ + 1);
}

void HeadbandLiveModel::setFeedbackEnabled(bool enabled)
{
    publish(feedbackEnabled_, enabled);
}

void HeadbandLiveModel::setShowConsole(bool show)
{
    publish(showConsole_, show);
}

void HeadbandLiveModel::record(std::string_view code, std::string_view message)
{
    willChange.emit();
    // The newest entry sits in front, so going over the limit cuts the oldest from the end.
    connectionDiagnostics_.insert(
        connectionDiagnostics_.begin(),
        tessavin::MuseConnectionDiagnostic(wallNow(), std::string(code), std::string(message)));
    if (connectionDiagnostics_.size() > diagnosticLimit) {
        connectionDiagnostics_.erase(connectionDiagnostics_.begin() +
                                         static_cast<std::ptrdiff_t>(diagnosticLimit),
                                     connectionDiagnostics_.end());
    }
}

void HeadbandLiveModel::beginActivity()
{
    activity_ = true;
}

void HeadbandLiveModel::endActivity()
{
    activity_ = false;
}

// The user's or the system's stop: forget the headband, stop recovery and let the bridge go.
void HeadbandLiveModel::stopTransport()
{
    // From here on recoverConnection returns at once and incoming samples are ignored, so nothing
    // that happens during the stop can start a new recovery.
    intentionalDisconnect_ = true;
    manualScanDeadline_.reset();
    recovery_.stop();
    publish(retryDescription_, std::string());
    lastConnectedID_.reset();
    reconnectName_.reset();
    transport_->shutdown();
    processWasRunning_ = false;
}

void HeadbandLiveModel::scan()
{
    // A scan that is already running is not refused: it is shut down and started afresh.
    if (state_ == "connected" || isBusy()) {
        return;
    }
    publish(lastError_, std::nullopt);
    // Undoes an earlier intentional stop; while the flag is set, samples are ignored and no
    // recovery can start.
    intentionalDisconnect_ = false;
    recovery_.stop();
    reconnectName_.reset();
    publish(retryDescription_, std::string());
    lastConnectedID_.reset();
    transport_->shutdown();
    processWasRunning_ = false;
    publish(devices_, std::vector<tessavin::MuseDevice>{});
    // Must be set before launchManualScan, which does nothing without a deadline. If the old
    // bridge is still being released, the call below only updates the status and the ticks try
    // again until the deadline.
    manualScanDeadline_ = uptime() + manualScanWait;
    setState("scanning", "正在扫描附近的 Muse…");
    record("scan", "开始扫描头带");
    launchManualScan(uptime());
}

void HeadbandLiveModel::stopScan()
{
    if (state_ != "scanning") {
        return;
    }
    stopTransport();
    publish(devices_, std::vector<tessavin::MuseDevice>{});
    endActivity();
    setState("ready", "扫描已停止");
    publish(lastError_, std::nullopt);
    record("stopScan", "扫描已停止");
}

void HeadbandLiveModel::connect(const tessavin::MuseDevice& device)
{
    const bool listed = std::any_of(devices_.begin(), devices_.end(),
                                    [&](const tessavin::MuseDevice& known) { return known.id == device.id; });
    // A deadline that is still set means the new bridge has not been started yet, so there is
    // nothing to send the command to. The device must also come from the current list.
    if (!transport_->isRunning() || state_ != "scanning" || manualScanDeadline_ || !listed) {
        return;
    }
    // Data of an earlier connection is cleared before the recovery begins, so the new session
    // starts without old values.
    resetData();
    publish(lastError_, std::nullopt);
    intentionalDisconnect_ = false;
    recovery_.begin(uptime());
    publish(retryDescription_, std::string());
    publish(disconnectCount_, 0);
    // recoverConnection does nothing without this name, so it is what allows a lost connection to
    // be retried.
    reconnectName_ = device.name;
    lastConnectedID_ = device.id;
    beginActivity();
    record("connect", "用户选择头带，开始连接");
    setState("connecting", "正在连接头带并读取实际型号…");
    transport_->send("connect", device.id, std::string("auto"));
}

void HeadbandLiveModel::disconnect()
{
    // The recording is closed before the bridge goes. resetData stops it again, which then has no
    // effect.
    stopRawRecording();
    stopTransport();
    publish(devices_, std::vector<tessavin::MuseDevice>{});
    resetData();
    endActivity();
    record("manualDisconnect", "用户主动断开，不自动重连");
    setState("disconnected", "已断开，海洋回到自然节奏");
}

void HeadbandLiveModel::shutdown()
{
    stopRawRecording();
    stopTransport();
    resetData();
    endActivity();
    record("stop", "采集已停止");
    setState("idle", "采集已停止");
    // A running session is finished and saved here, while disconnect lets it run on, with nullopt
    // as its measurement as long as there is no connection.
    if (training_.isRunning()) {
        finishTraining();
    }
}

void HeadbandLiveModel::releaseBridge()
{
    beginReleasingBridge()();
}

std::function<void()> HeadbandLiveModel::beginReleasingBridge()
{
    // The stop itself runs at once on the calling thread; the returned function only waits. It
    // holds a plain pointer to the transport, so the model must outlive the call.
    shutdown();
    // Only the transport's stoppers are waited for: nothing else of the model is touched off its thread.
    return [transport = transport_.get()] { transport->awaitRelease(); };
}

void HeadbandLiveModel::chooseHelper()
{
    kit::OpenPanelOptions options;
    options.title = L10n::text("选择本机外置 RuriRiride 可执行文件");
    filePanels_->runOpen(std::nullopt, options, [this](std::vector<std::filesystem::path> chosen) {
        // A cancelled panel or an empty path leaves the bridge and the setting as they were.
        if (chosen.empty() || chosen.front().empty()) {
            return;
        }
        // The old bridge is stopped before the path changes. The new path then no longer matches
        // the stored check, so hasHelper looks again unless the same file was chosen.
        shutdown();
        publish(helperPath_, chosen.front().string());
        if (defaults_) {
            defaults_->setString(MuseBridgeExecutable::preferenceKey, helperPath_);
        }
    });
}

bool HeadbandLiveModel::pauseTraining()
{
    // The result tells whether a session was running, which includes one that was already paused.
    if (!training_.isRunning()) {
        return false;
    }
    training_.pause(uptime());
    bumpRevision();
    return true;
}

bool HeadbandLiveModel::eyeReferenceReady() const
{
    return eyeEstimator_.stage() == tessavin::EyeReferenceStage::ready;
}

bool HeadbandLiveModel::eyesClosed() const
{
    return eyeState_ == tessavin::EyeObservationState::closed;
}

tessavin::PhysiologyTrend HeadbandLiveModel::focusTrend() const
{
    return pipeline_.analyzer().snapshot().focus.trend;
}

std::optional<double> HeadbandLiveModel::analysisWindowEnd() const
{
    return pipeline_.analyzer().snapshot().windowEnd;
}

void HeadbandLiveModel::setContext(tessavin::PhysiologyContext context)
{
    pipeline_.setContext(context);
    // Recorded with the same names that startRawRecording writes at the start, so the journal
    // shows each context change in one form. Without a recording this does nothing.
    journalAction(context == tessavin::PhysiologyContext::eyesClosedRecovery ? "eyesClosedRecovery"
                                                                             : "eyesOpenWork");
    // The analysis' snapshot is not published itself: the change counter tells every view to read it again.
    bumpRevision();
}

void HeadbandLiveModel::calibrate()
{
    pipeline_.calibrate();
    // Appended directly instead of waiting for the next tick's batch, and stamped with the uptime
    // of the request.
    journalAction("calibrate");
    bumpRevision();
}

} // namespace velmora
