#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/headband/BiofeedbackSession.hpp"
#include "tessavin/headband/EyeClosureEstimator.hpp"
#include "tessavin/headband/EyeObservationStore.hpp"
#include "tessavin/headband/MuseConnectionDiagnostic.hpp"
#include "tessavin/headband/MuseConnectionRecovery.hpp"
#include "tessavin/headband/MuseJournalWriter.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "velmora/app/LiveMuseModel.hpp"
#include "velmora/headband/HeadbandLiveEnvironment.hpp"
#include "velmora/headband/MuseTransporting.hpp"

namespace velmora {

// The application's one controller of the optional headband: it starts the bridge, scans, connects, brings a
// lost connection back by itself, runs every sample through the signal pipeline into the journal, the eye
// estimate and a running practice, and publishes what the headband views, the application model and the
// world input adapter read. Main thread only; all of its continuous work happens in `tick`. Every published
// value announces `willChange` before it changes, so an idle tick that changes nothing announces nothing.
class HeadbandLiveModel final : public LiveMuseModel {
  public:
    using Environment = HeadbandLiveEnvironment;

    static constexpr std::size_t diagnosticLimit = 40;
    static constexpr std::size_t waveformLength = 256;
    static constexpr std::size_t opticalWaveformLength = 640;
    static constexpr double streamExpiry = 2.0;
    static constexpr double manualScanWait = 5.0;
    // How long an answer about the bridge file stands before the file is looked at again: the views and
    // the EEG mode ask several times a second, and a bridge installed meanwhile shows within this time.
    static constexpr double bridgeCheckLifetime = 10.0;
    static constexpr std::uint64_t journalLimit = 536'870'912;
    static constexpr const char* recordEyeIntervalsKey = "recordEyeIntervals";
    static constexpr const char* historyFileName = "biofeedback-sessions.json";
    static constexpr const char* eyeFileName = "eye-observations.json";
    static constexpr const char* recordingFolderName = "muse-recordings";
    static constexpr std::array<std::string_view, 6> markerLabels = {"安静睁眼", "闭眼",       "日常工作",
                                                                     "头动测试", "眨眼或咬牙", "恢复正常"};

    HeadbandLiveModel(std::unique_ptr<MuseTransporting> transport,
                      std::shared_ptr<const kit::UptimeClock> uptimeClock, Environment environment = {});
    ~HeadbandLiveModel() override;
    HeadbandLiveModel(const HeadbandLiveModel&) = delete;
    HeadbandLiveModel& operator=(const HeadbandLiveModel&) = delete;

    // Announced before every published value changes.
    kit::Signal<> willChange;

    // What the application model asks of the headband.
    void tick(double uptime) override;
    void setHistoryWritesPaused(bool paused) override { historyWritesPaused_ = paused; }
    void setFeedbackEnabled(bool enabled) override;
    bool pauseTraining() override;
    void disconnect() override;
    void record(std::string_view code, std::string_view message) override;
    void shutdown() override;
    void reloadStoredHistory() override;
    bool showConsole() const override { return showConsole_; }
    std::string state() const override { return state_; }
    bool eyeReferenceReady() const override;
    bool eyesClosed() const override;
    bool feedbackUsable() const override;
    tessavin::PhysiologyTrend feedbackTrend() const override { return pipeline_.feedback(); }
    tessavin::PhysiologyTrend focusTrend() const override;
    std::optional<double> analysisWindowEnd() const override;

    // Connection commands; each guards itself and reports through state, status and lastError.
    void scan();
    void stopScan();
    void connect(const tessavin::MuseDevice& device);
    void chooseHelper();
    // Waits, on the bridge's stop schedule, until no bridge of this model runs any more: the exit path.
    void releaseBridge();
    // The same in two halves, so the exit can wait for the bridge beside other work: the model stops on
    // its own thread, and the wait it returns may run on any thread (once, while this model lives).
    std::function<void()> beginReleasingBridge();

    // Raw recording (the signal diagnostics view).
    void startRawRecording();
    void stopRawRecording();
    void markRecording(std::string_view label);
    void journalAction(const std::string& name);
    void revealRecording();
    // Returns once the open recording has written every batch handed to it. The live path never waits: a
    // writer that falls eight batches behind ends the recording. A caller that ticks faster than the
    // application's half second (a test) waits here to keep the writer's pace.
    void waitForRecordingWrites();

    // Eye reference and interval log (the headband lab).
    void beginOpenEyeReference();
    bool beginClosedEyeReference();
    std::string eyeReferenceStatus() const;
    void setRecordEyeIntervals(bool record);
    void exportEyeIntervals();

    // Practice runs and their history (the headband lab).
    void startTraining();
    void toggleTrainingPause();
    void finishTraining();
    void deleteSummary(const kit::UUID& id);
    void exportSummaries();
    void setSelectedTrainingMode(tessavin::BiofeedbackMode mode);
    void setTrainingMinutes(double minutes);
    std::optional<tessavin::BiofeedbackMeasurement> trainingMeasurement() const;

    void setShowConsole(bool show) override;

    // Derived flags.
    // Whether the bridge may be run, as last seen within `bridgeCheckLifetime` (for the per-second passes).
    bool hasHelper() const override;
    // The same, looked at now (for a view that shows it); later `hasHelper` answers start from this look.
    bool lookAtBridge() const;
    bool recoveryExhausted() const override;
    int deviceCount() const override { return static_cast<int>(devices_.size()); }
    bool hasLiveEEG() const override;

    // Published state.
    const std::string& helperPath() const { return helperPath_; }
    const std::vector<tessavin::MuseDevice>& devices() const { return devices_; }
    const std::string& status() const { return status_; }
    const std::string& deviceModel() const { return deviceModel_; }
    const std::string& firmware() const { return firmware_; }
    const std::string& sdkVersion() const { return sdkVersion_; }
    const std::string& preset() const { return preset_; }
    std::optional<double> battery() const { return battery_; }
    const std::map<std::string, tessavin::MuseStreamDescriptor>& streams() const { return streams_; }
    const std::map<std::string, std::int64_t>& counts() const { return counts_; }
    const std::map<std::string, double>& observedRates() const { return observedRates_; }
    const std::map<std::string, std::vector<std::optional<double>>>& latest() const { return latest_; }
    const std::array<std::vector<double>, 4>& waveforms() const { return waveforms_; }
    const std::vector<double>& opticalWaveform() const { return opticalWaveform_; }
    const std::string& lastQuality() const { return lastQuality_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    bool feedbackEnabled() const override { return feedbackEnabled_; }
    tessavin::BiofeedbackMode selectedTrainingMode() const { return selectedTrainingMode_; }
    double trainingMinutes() const { return trainingMinutes_; }
    const std::vector<tessavin::BiofeedbackSummary>& summaries() const { return summaries_; }
    const std::optional<std::string>& historyError() const { return historyError_; }
    const std::optional<std::string>& eyeHistoryError() const { return eyeHistoryError_; }
    const std::vector<tessavin::EyeClosureInterval>& eyeIntervals() const { return eyeIntervals_; }
    tessavin::EyeObservationState eyeState() const { return eyeState_; }
    bool recordEyeIntervals() const { return recordEyeIntervals_; }
    std::int64_t revision() const { return revision_; }
    const std::vector<tessavin::MuseConnectionDiagnostic>& connectionDiagnostics() const
    {
        return connectionDiagnostics_;
    }
    double connectionDuration() const { return connectionDuration_; }
    int disconnectCount() const { return disconnectCount_; }
    const std::string& retryDescription() const { return retryDescription_; }
    const std::optional<std::filesystem::path>& recordingURL() const { return recordingURL_; }
    const std::optional<std::string>& recordingError() const { return recordingError_; }
    const std::optional<std::filesystem::path>& lastRecordingURL() const { return lastRecordingURL_; }

    // What the world input adapter and the views read.
    const tessavin::MuseSignalPipeline& pipeline() const { return pipeline_; }
    const tessavin::MuseSignalPipeline* signalPipeline() const override { return &pipeline_; }
    const tessavin::MuseConnectionRecovery& recovery() const { return recovery_; }
    const tessavin::EyeClosureEstimator& eyeEstimator() const { return eyeEstimator_; }
    const tessavin::BiofeedbackSession& training() const { return training_; }
    const std::filesystem::path& recordingDirectory() const { return recordingDirectory_; }
    const std::filesystem::path& historyURL() const { return historyURL_; }
    bool activityHeld() const { return activity_; }
    // The measurement context the lab's picker sets; journaled with it.
    void setContext(tessavin::PhysiologyContext context);
    void calibrate();

    static std::string statusText(const std::string& state);

  private:
    template <class T, class V> void publish(T& field, V&& value)
    {
        willChange.emit();
        field = std::forward<V>(value);
    }
    void bumpRevision();
    double uptime() const { return uptimeClock_->uptime(); }
    kit::Date wallNow() const { return wallClock_->now(); }
    bool isBusy() const;
    void beginActivity();
    void endActivity();
    void stopTransport();
    void setState(const std::string& state, const std::string& status);

    // Sample intake, waveforms and recording.
    void receiveSample(const tessavin::RuriRirideEvent& event, double now);
    void receiveQuality(const tessavin::RuriRirideEvent& event, double now);
    void drawEEG(const tessavin::RuriRirideEvent& event);
    void appendOptical(std::optional<double> value);
    void clearTrace(const std::string& stream);
    void resetData();
    void resetEyeToSegment();

    // Tick and dispatch.
    bool canSkipIdleTick() const;
    void reportTransportIssue(const std::string& issue, double now);
    bool dispatchDrained(std::vector<tessavin::RuriRirideEvent>& events, double now);
    void noticeBridgeExit(double now);
    void pollRecovery(double now);
    void publishRecoveryTimes(double now);
    void appendTickToJournal(double now);
    void expireStreams(double now);
    void refreshObservedRates();
    void advanceTraining(double now);
    void receive(const tessavin::RuriRirideEvent& event, double now);
    void receiveDevices(const tessavin::RuriRirideEvent& event, double now);
    void receiveStatus(const tessavin::RuriRirideEvent& event, double now);
    void receiveDeviceInfo(const tessavin::RuriRirideEvent& event, double now);
    void receiveBattery(const tessavin::RuriRirideEvent& event);
    void receiveError(const tessavin::RuriRirideEvent& event, double now);
    void rediscoverRemembered(double now);

    // Recovery actions.
    void recoverConnection(const std::string& code, const std::string& message, double at);
    void rediscover(double at);
    void launchManualScan(double at);

    // Eye reference and interval log.
    void updateEyeObservation(kit::Date date);
    void synchronizeEyeReference(kit::Date date);
    void finishEyeInterval(kit::Date date);
    void loadEyeIntervals();

    // Practice history.
    void saveHistory();
    void loadHistory();

    std::unique_ptr<MuseTransporting> transport_;
    std::shared_ptr<const kit::UptimeClock> uptimeClock_;
    std::shared_ptr<const kit::WallClock> wallClock_;
    std::shared_ptr<kit::Defaults> defaults_;
    kit::Environment processEnvironment_;
    std::shared_ptr<kit::FileSystem> files_;
    std::shared_ptr<kit::FilePanels> filePanels_;
    std::function<void(const std::filesystem::path&)> revealFile_;

    // Published.
    std::string helperPath_;
    std::function<bool(std::string_view)> bridgeUsable_;
    // The last answer of `bridgeUsable_`: for which path, and at which uptime it was asked.
    mutable std::optional<std::pair<std::string, double>> bridgeChecked_;
    mutable bool bridgeWasUsable_ = false;
    std::vector<tessavin::MuseDevice> devices_;
    std::string state_ = "idle";
    std::string status_ = "在应用内扫描，不需要系统蓝牙配对";
    std::string deviceModel_ = "未连接";
    std::string firmware_ = "—";
    std::string sdkVersion_ = "—";
    std::string preset_ = "—";
    std::optional<double> battery_;
    std::map<std::string, tessavin::MuseStreamDescriptor> streams_;
    std::map<std::string, std::int64_t> counts_;
    std::map<std::string, double> observedRates_;
    std::map<std::string, std::vector<std::optional<double>>> latest_;
    std::array<std::vector<double>, 4> waveforms_;
    std::vector<double> opticalWaveform_;
    std::string lastQuality_ = "等待头带数据";
    std::optional<std::string> lastError_;
    bool feedbackEnabled_ = false;
    bool showConsole_ = false;
    tessavin::BiofeedbackMode selectedTrainingMode_ = tessavin::BiofeedbackMode::mind;
    double trainingMinutes_ = 5.0;
    std::vector<tessavin::BiofeedbackSummary> summaries_;
    std::optional<std::string> historyError_;
    std::optional<std::string> eyeHistoryError_;
    std::vector<tessavin::EyeClosureInterval> eyeIntervals_;
    tessavin::EyeObservationState eyeState_ = tessavin::EyeObservationState::unknown;
    bool recordEyeIntervals_ = true;
    std::int64_t revision_ = 0;
    std::vector<tessavin::MuseConnectionDiagnostic> connectionDiagnostics_;
    double connectionDuration_ = 0;
    int disconnectCount_ = 0;
    std::string retryDescription_;
    std::optional<std::filesystem::path> recordingURL_;
    std::optional<std::string> recordingError_;
    std::optional<std::filesystem::path> lastRecordingURL_;

    // Internal.
    tessavin::MuseConnectionRecovery recovery_;
    std::optional<std::string> reconnectName_;
    bool activity_ = false; // Linux throttles nothing, so the assertion is bookkeeping only
    tessavin::MuseSignalPipeline pipeline_;
    std::unique_ptr<tessavin::MuseJournalWriter> journal_;
    std::vector<tessavin::MuseJournalEntry> journalBatch_;
    std::filesystem::path recordingDirectory_;
    tessavin::EyeClosureEstimator eyeEstimator_;
    std::uint64_t eyeReferenceGeneration_ = 0;
    tessavin::BiofeedbackSession training_{2.5};
    std::optional<double> manualScanDeadline_;
    std::map<std::string, double, std::less<>> firstSeen_;
    std::map<std::string, double, std::less<>> lastSeen_;
    std::optional<std::string> lastConnectedID_;
    bool intentionalDisconnect_ = false;
    bool hasReceivedEEG_ = false;
    bool processWasRunning_ = false;
    bool trainingFinished_ = false;
    std::filesystem::path historyURL_;
    std::unique_ptr<tessavin::EyeObservationStore> eyeStore_;
    std::optional<kit::Date> pendingEyeStart_;
    bool historyWritesPaused_ = false;
    // Only a file that could not be read blocks writing it (it is never overwritten); a failed save or
    // export shows its text and the next save tries again.
    bool historyReadFailed_ = false;
    bool eyeReadFailed_ = false;
};

} // namespace velmora
