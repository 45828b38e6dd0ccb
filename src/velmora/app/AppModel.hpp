#pragma once

#include "kit/desktop/DesktopSettings.hpp"
#include "kit/desktop/services/SystemEventSource.hpp"
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Signal.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/ecosystem/WorldInputPolicy.hpp"
#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/records/BiofeedbackCondition.hpp"
#include "tessavin/records/EveningReviewDraft.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/headband/EEGPresenceAurora.hpp"
#include "tessavin/suggestions/StartSuggestion.hpp"
#include "tessavin/world/AuroraFeedbackState.hpp"
#include "tessavin/world/AuroraInputBlend.hpp"
#include "tessavin/world/EyeDimScope.hpp"
#include "tessavin/world/WorkingAuroraRound.hpp"
#include "tessavin/world/WorldAwakeContinuity.hpp"
#include "tessavin/world/WorldDirector.hpp"
#include "tessavin/world/WorldFeedbackGate.hpp"
#include "tessavin/world/WorldInputRouter.hpp"
#include "tessavin/world/WorldInputSnapshot.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/SessionWriter.hpp"
#include "velmora/audio/AmbientSoundscape.hpp"
#include "velmora/app/AppSubsystems.hpp"
#include "velmora/values/AuroraSceneSettings.hpp"
#include "velmora/app/FocusProtectionRules.hpp"
#include "velmora/app/ModelPublishTelemetry.hpp"
#include "velmora/app/ModelValue.hpp"
#include "velmora/app/RecordRetryRoute.hpp"
#include "velmora/values/RestBreathingStyle.hpp"
#include "velmora/app/StillPausedReminder.hpp"
#include "velmora/app/WorldInputPreview.hpp"
#include "tessavin/headband/EEGModeDisplay.hpp"
#include "tessavin/headband/EEGModeInputs.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"
#include "tessavin/headband/SensorEngine.hpp"
#include "tessavin/headband/SensorFault.hpp"
#include "tessavin/headband/SensorMode.hpp"
#include "tessavin/headband/SensorPreview.hpp"
#include "velmora/app/RestPostponeMark.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {

/// The one model of the application, on the main thread: it owns the session engine and the world,
/// keeps the settings in the preferences suite, advances the day on a half-second tick, saves the
/// record after every change through the record writer, follows sleep and screen lock, and saves once
/// more before the application ends. Every surface reads its published values and calls its commands.
///
/// Callbacks that outlive a call (writer completions, timer, system events, subsystem handlers) hold the
/// model weakly and do nothing once it is gone.
class AppModel : public std::enable_shared_from_this<AppModel> {
  public:
    /// Everything the model takes from outside; the defaults are the running system's.
    struct Environment {
        std::shared_ptr<const kit::WallClock> wallClock;
        std::shared_ptr<const kit::UptimeClock> uptimeClock;
        std::optional<kit::Calendar> calendar;
        /// The running instance's preferences suite and record file, as the program decided them; the
        /// model refuses to start without them (std::invalid_argument).
        std::shared_ptr<kit::Defaults> defaults;
        std::filesystem::path recordURL;
        std::optional<std::string> instanceBadge;
        /// A uniform 64-bit random word (the seed of a new sea); the system's entropy when empty.
        std::function<std::uint64_t()> randomWord;
        SessionWriter::Environment writer;
        std::shared_ptr<kit::SystemEventSource> systemEvents;
        AppSubsystems subsystems;
        /// Installs the repeating main timer (interval, tolerance, block); none in tests, which tick by hand.
        std::function<void(double, double, std::function<void()>)> startTimer;
        /// The desktop's motion preference (reduced only when it says animations are off); none: never
        /// reduced.
        std::shared_ptr<kit::DesktopSettings> desktopSettings;
        /// The developer's log of change announcements; none when empty.
        std::shared_ptr<ModelPublishTelemetry> publishTelemetry;
        /// The badge's list of acting feedback sources (the program's); none: published nowhere.
        std::shared_ptr<tessavin::WorldSourceStatus> sourceStatus;
    };

    /// Builds the model and runs the launch sequence.
    static std::shared_ptr<AppModel> make(Environment environment);

    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;
    ~AppModel();

    /// Announced before every published value is stored.
    kit::Signal<> willChange;
    /// Announced by the once-a-second pass after the world-source status and EEG mode's status are updated,
    /// before a phase change is saved: what follows the model's second (EEG mode's centre) subscribes here.
    kit::Signal<> secondPassed;

    // Record, clock and sheets ------------------------------------------------------------------------
    ModelValue<tessavin::SessionSnapshot> snapshot{willChange, {}};
    ModelValue<kit::Date> now{willChange, {}};
    ModelValue<bool> showIntent{willChange, false};
    ModelValue<std::optional<kit::UUID>> intentTaskID{willChange, std::nullopt};
    ModelValue<std::optional<double>> intentMinutes{willChange, std::nullopt};
    ModelValue<std::optional<std::string>> intentFirstStep{willChange, std::nullopt};
    ModelValue<bool> showRecovery{willChange, false};
    ModelValue<bool> showSettings{willChange, false};
    ModelValue<std::string> settingsDomainDraft{willChange, {}};
    ModelValue<bool> showLab{willChange, false};
    ModelValue<bool> showReview{willChange, false};
    ModelValue<bool> showFootprints{willChange, false};
    ModelValue<bool> showWrapUp{willChange, false};
    ModelValue<bool> hasPendingMenuAction{willChange, false};

    // Presence and world ------------------------------------------------------------------------------
    ModelValue<bool> useMuse{willChange, false};
    ModelValue<bool> isWindowVisible{willChange, true};
    ModelValue<bool> isRestWorldVisible{willChange, false};
    ModelValue<bool> isSystemAwake{willChange, true};
    ModelValue<std::int64_t> cameraResetToken{willChange, 0};
    ModelValue<WorldCatalogSettings> worldCatalog{willChange, {}};
    ModelValue<tessavin::WorldEcosystemState> ecosystem{willChange, {}};
    ModelValue<tessavin::WorldInputPolicy> worldInputPolicy{willChange, tessavin::WorldInputPolicy::natural};
    ModelValue<bool> worldAutonomous{willChange, true};
    // Weather and previews the tools panel sets; every launch starts from these values, none is stored.
    ModelValue<tessavin::WorldWeatherPreset> worldWeatherPreset{willChange,
                                                                tessavin::WorldWeatherPreset::living};
    ModelValue<double> worldWeatherPace{willChange, 1};
    ModelValue<double> worldWeatherOffset{willChange, 0};
    ModelValue<double> worldCloudAmount{willChange, 1};
    ModelValue<double> worldCloudSize{willChange, 1};
    ModelValue<double> worldCloudAltitude{willChange, 0.5};
    ModelValue<double> worldCloudEvolution{willChange, 1};
    ModelValue<double> worldBackgroundGlow{willChange, 1};
    // Counters: a control adds one to ask the ocean for a preview; the view acts on each change.
    ModelValue<std::int64_t> worldLightningPreviewToken{willChange, 0};
    ModelValue<std::int64_t> volcanoPreviewToken{willChange, 0};
    ModelValue<bool> worldInstrumentEnabled{willChange, false};
    ModelValue<bool> worldInstrumentReady{willChange, false};
    ModelValue<double> zoom{willChange, 0};
    ModelValue<std::optional<std::string>> toast{willChange, std::nullopt};
    ModelValue<std::optional<std::string>> storageError{willChange, std::nullopt};

    // Interface and rhythm settings -------------------------------------------------------------------
    ModelValue<bool> reducedMotion{willChange, false};
    ModelValue<bool> hideInterface{willChange, false};
    ModelValue<bool> developerToolsVisible{willChange, false};
    ModelValue<bool> developerToolsRevealedThisLaunch{willChange, false};
    ModelValue<bool> showTimer{willChange, true};
    ModelValue<bool> showMenuBarStatus{willChange, true};
    ModelValue<bool> menuBarReminderEnabled{willChange, true};
    ModelValue<double> menuBarReminderMinutes{willChange, 5};
    ModelValue<bool> strictRest{willChange, false};
    ModelValue<bool> lockPausesImmediately{willChange, false};
    ModelValue<bool> stopCueGlow{willChange, true};
    ModelValue<bool> stopCueSound{willChange, false};
    ModelValue<std::int64_t> stopCueToken{willChange, 0};
    ModelValue<bool> fullScreenBreathingGuidance{willChange, true};
    ModelValue<RestBreathingStyle> restBreathingStyle{willChange, RestBreathingStyle::aurora};
    ModelValue<double> inhaleSeconds{willChange, 4};
    ModelValue<double> exhaleSeconds{willChange, 6};
    ModelValue<std::string> recoveryChoice{willChange, "walk"};

    // Aurora and eye dimming --------------------------------------------------------------------------
    ModelValue<bool> auroraFollowsFeedback{willChange, true};
    ModelValue<bool> focusGrowth{willChange, true};
    ModelValue<tessavin::EyeDimScope> eyeDimScope{willChange, tessavin::EyeDimScope::rest};
    ModelValue<double> auroraManualSignal{willChange, 0.5};
    ModelValue<double> auroraManualMinutes{willChange, 0};
    ModelValue<double> auroraAltitude{willChange, 0.5};
    ModelValue<double> auroraSpan{willChange, 0.5};
    ModelValue<double> auroraFolds{willChange, 0.5};
    ModelValue<double> auroraChroma{willChange, 0.7};
    ModelValue<double> auroraFlow{willChange, 0.5};
    ModelValue<double> auroraRing{willChange, 0.85};
    ModelValue<double> auroraLayers{willChange, 0.75};
    ModelValue<double> auroraRays{willChange, 0.5};
    ModelValue<double> auroraIntensity{willChange, 1};
    ModelValue<tessavin::AuroraFeedbackState> auroraFeedback{willChange, {}};
    /// The aurora the headband's EEG trend may show in the quiet times of the day.
    ModelValue<tessavin::EEGPresenceAurora> eegPresence{willChange, {}};
    ModelValue<tessavin::WorldInputSnapshot> worldInput{willChange, {}};

    // Previews and the demo sensor (never stored) ------------------------------------------------------
    ModelValue<bool> auroraManual{willChange, false};
    ModelValue<bool> auroraPreview{willChange, false};
    ModelValue<bool> eyeDimPreview{willChange, false};
    ModelValue<bool> previewEvolution{willChange, false};
    /// The richness the sea shows while `previewEvolution` is on.
    ModelValue<double> evolutionValue{willChange, 0.65};
    ModelValue<bool> worldInputPreview{willChange, false};
    ModelValue<WorldInputPreview::Fault> worldPreviewFault{willChange, WorldInputPreview::Fault::clean};
    ModelValue<double> worldPreviewTrend{willChange, 0.5};
    ModelValue<bool> worldPreviewMoving{willChange, false};
    ModelValue<double> worldPreviewPulse{willChange, 68};
    ModelValue<tessavin::SensorMode> sensorMode{willChange, tessavin::SensorMode::off};
    /// The fault the demo sensor plays and how strong its simulated surroundings are; each is handed to
    /// the sensor engine at once (the intensity unclamped: the engine clamps what it uses).
    ModelValue<tessavin::SensorFault> sensorFault{willChange, tessavin::SensorFault::normal};
    ModelValue<double> demoIntensity{willChange, 0.55};
    /// The demo sensor's latest reading, replaced once a second when it differs.
    ModelValue<tessavin::SensorPreview> sensorPreview{willChange, {}};
    /// What EEG mode shows, condensed once a second from `eegModeInputs` and debounced; published only
    /// when it differs.
    ModelValue<tessavin::EEGModeStatus> eegModeStatus{willChange, {}};
    /// The facts EEG mode's status is condensed from, read now in one go.
    tessavin::EEGModeInputs eegModeInputs() const;

    // Sound, review, protection and record ------------------------------------------------------------
    ModelValue<bool> soundEnabled{willChange, false};
    ModelValue<double> soundVolume{willChange, 0.25};
    ModelValue<AmbientSoundscape> soundscape{willChange, AmbientSoundscape::dazir};
    ModelValue<tessavin::EveningReviewDraft> reviewDraft{willChange, {}};
    ModelValue<bool> reviewSaved{willChange, false};
    ModelValue<FocusProtectionRules> protectionRules{willChange, {}};
    ModelValue<std::string> notificationStatus{willChange, "通知未开启"};
    ModelValue<bool> notificationsEnabled{willChange, false};
    ModelValue<std::optional<std::string>> recoveryNotice{willChange, std::nullopt};
    ModelValue<bool> recordReadOnly{willChange, false};
    ModelValue<bool> recordOwnerExited{willChange, false};
    ModelValue<bool> isRestoringRecord{willChange, false};
    ModelValue<std::optional<std::filesystem::path>> recordConflictCopy{willChange, std::nullopt};
    ModelValue<bool> isPreparingToExit{willChange, false};

    // Derived presentation values ---------------------------------------------------------------------
    bool canBeginRecovery() const;
    bool canStart() const;
    bool isRunning() const;
    bool hasSessionSheet() const;
    double nextWorkMinutes() const;
    double richness() const;
    std::string recoveryPrompt() const;
    std::string remainingText() const;
    std::string phaseLabel() const;
    kit::Date breathingEpoch() const;
    bool needsRoundAssessment() const;
    /// The day's progress as the world and the rest panels show it.
    double progress() const;
    RecordRetryRoute recordRetryRoute() const;
    /// At most four ways to start a round of `minutes` at `now`, ranked from the published record with
    /// the intention sheet's carried first step; no side effects.
    std::vector<tessavin::StartSuggestion> startSuggestions(double minutes, kit::Date now) const;

    // Session commands --------------------------------------------------------------------------------
    void openIntention(std::optional<kit::UUID> taskID, std::optional<double> minutes,
                       std::optional<std::string> firstStep);
    void openCarriedStep();
    void start(const std::string& title, const std::string& minimum, const std::string& firstAction,
               double minutes, std::optional<kit::UUID> taskID);
    void startRecovery(double minutes);
    void rest();
    void completeCurrentTask();
    void assessRound(std::optional<bool> achieved);
    void reset();
    void endDay();
    void openReview();
    void addLifeEvent(tessavin::LifeEvent::Kind kind, const std::string& title);
    void saveReview();
    std::optional<kit::UUID> lastIntentionTaskID() const;
    std::optional<std::string> suggestedFirstStep(const std::string& title,
                                                  std::optional<kit::UUID> taskID) const;
    /// The headband lab sheet: open while the live headband model's `showConsole` is set, whoever set it.
    bool showConsole() const { return subsystems_.muse->showConsole(); }
    /// Writes the live headband model's flag; the window hears it as a change of this model.
    void setShowConsole(bool show);
    /// The headband lab sheet was opened or closed through `setShowConsole`, with the new value.
    kit::Signal<bool> showConsoleChanged;
    /// Parks a menu action chosen while a sheet is open, with the phase it was chosen in.
    void parkMenuAction(std::function<void()> action);
    void completeMenuAction();
    /// Discards the parked menu action without running it (the notice's "取消").
    void cancelMenuAction();

    // Saving, recovery, quitting ----------------------------------------------------------------------
    void changed(std::function<void(bool)> afterSave = {});
    void persist(std::function<void(bool)> afterSave, bool finalExitCheckpoint, bool retryTrustedCheckpoint);
    void reopenRecord();
    /// Asks for a place in the save panel, saves the record and writes a readable JSON copy there.
    void exportRecords();
    void loadRecordFromDisk();
    void restoreDailySnapshot(const std::filesystem::path& snapshotURL);
    /// Marks the model as leaving, writes the final checkpoint and answers, on the main queue, with the
    /// error of the final save (none on success) once the writer's queue has drained. A reload or restore
    /// under way is waited for first.
    void saveBeforeExit(std::function<void(std::optional<std::string>)> reply);
    /// The user kept the application running after a failed final save: tick and saving resume.
    void cancelExit();

    // Feedback gate and aurora ------------------------------------------------------------------------
    /// Which body signals may drive the world now, rebuilt from the settings and the headband's state.
    tessavin::WorldFeedbackGate feedbackGate() const;
    /// The headband switch is on and the headband is connected or recovering.
    bool museInUse() const;
    /// Hands the gate's condition to the session engine when it differs from the last one handed over.
    void syncFeedbackCondition();
    std::vector<tessavin::WorldFeedbackSource> worldFeedbackSources() const;
    struct AuroraTarget {
        tessavin::AuroraInputBlend::Input input = tessavin::AuroraInputBlend::Input::off;
        tessavin::AuroraResponse response;
    };
    AuroraTarget auroraTarget() const;
    AuroraSceneSettings auroraScene() const;
    bool focusLightEnabled() const;
    /// What the presence aurora may show now: inactive unless the day is quiet (no round, no rest), EEG
    /// feedback may drive the world, the headband (or the input preview) speaks, and only the main window
    /// shows the sea without an aurora preview.
    tessavin::EEGPresenceAurora::Input eegPresenceInput(tessavin::AuroraFeedbackState::Phase phase,
                                                        const tessavin::WorldFeedbackGate& gate,
                                                        std::optional<double> liveSignal) const;
    /// The once-a-second step of the aurora tracker and blend.
    void updateAuroraFeedback();
    /// Hands the session to the ambient soundscape; once a second and after every change.
    void updateAudio();
    /// Explains what the aurora follows now (the developer lab shows it).
    std::string auroraInputLabel() const;
    /// Names the preview that is running, if any.
    std::optional<std::string> activePreviewLabel() const;
    void endPreviews();

    // World ------------------------------------------------------------------------------------------
    /// The half-second world step at `uptime`: the day's life cues, the director, the feed and the router.
    void updateWorld(double at);
    /// The renderer showed these ecosystem instances; each is reported to the director once while it lives.
    void worldPresented(const std::vector<std::string>& instanceIDs);
    /// A world on screen (main window or rest world).
    bool isWorldOnScreen() const { return isWindowVisible || isRestWorldVisible; }
    const std::set<std::string>& worldShown() const { return worldShown_; }
    const std::string& worldAcquisitionIdentity() const { return worldAcquisitionIdentity_; }
    const tessavin::WorldInputRouter& worldRouter() const { return worldRouter_; }

    // Companion commands ------------------------------------------------------------------------------
    /// Asks for permission after the user turned notifications on; stores the answer unless a later
    /// switch overtook the request, then synchronises the companions.
    void enableNotifications();
    void disableNotifications();
    /// Lets the user pick installed applications to block during work; adds them and saves the rules.
    void chooseBlockedApplications();
    /// The round or rest protection guards now: "work:" or "rest:" and its identifier; a paused round
    /// keeps the scope of the phase it was paused from.
    std::optional<std::string> protectionScope() const;
    /// Hands focus protection its phase, scope and panel values; re-plans the return notifications when
    /// the situation changed or when forced.
    void syncCompanion(bool force);
    const std::string& lastCompanionKey() const { return lastCompanionKey_; }
    const std::optional<StillPausedReminder>& stillPausedReminder() const { return stillPausedReminder_; }
    /// Normalises, sorts, stores and applies the protection rules, then synchronises the companions.
    void saveProtectionRules();

    // What the full-screen protection panels ask (handed to focus protection at launch) ---------------
    /// Esc or the exit button: a round's rest ends at once and the window comes forward; in any other
    /// phase only the stretch's protection is lifted, which the toast says.
    void emergencyExitFromPanels();
    /// "再给我 2 分钟" on a rest panel: the round goes back to wrap-up for 120 s when the rest may still
    /// be postponed; the mark makes the panels' closing return the user to the application they were in.
    void postponeRestFromPanels();
    /// The first step after the rest, typed on a rest panel.
    void saveNextStepFromPanels(const std::string& step);
    const RestPostponeMark& restPostponedFromPanels() const { return restPostponedFromPanels_; }
    /// The rest panels appeared or went away (focus protection's `isShowingRest`).
    void restPanelsShowing(bool showing);
    /// Shows the main window and puts the application in front, as the program handed in.
    void bringToFront();
    void setBringToFront(std::function<void()> bring) { bringToFront_ = std::move(bring); }

    // Tick and system events --------------------------------------------------------------------------
    void tick();
    void resetCloudDebug();
    /// Turns the keyboard instrument on or off; on also turns the sound on.
    void setWorldInstrument(bool on);

    // Read access for the owners of the model and for tests.
    const tessavin::SessionEngine& engine() const { return engine_; }
    tessavin::SessionEngine& mutableEngine() { return engine_; }
    const tessavin::WorldDirector& worldDirector() const { return worldDirector_; }
    bool hasWriter() const { return writer_ != nullptr; }
    const std::optional<std::filesystem::path>& recordURL() const { return recordURL_; }
    kit::Defaults& defaults() { return *defaults_; }
    const AppSubsystems& subsystems() const { return subsystems_; }
    const std::optional<std::string>& instanceBadge() const { return instanceBadge_; }
    double lastSaveUptime() const { return lastSaveUptime_; }
    std::uint64_t presenceSerial() const { return awakeContinuity_.serial; }
    tessavin::BiofeedbackCondition lastCondition() const { return lastCondition_; }
    const std::optional<std::string>& reviewDayKey() const { return reviewDayKey_; }

  private:
    explicit AppModel(Environment environment);
    /// The world's launch limits: 36 instances, 3 encounters, first after 30 s, then every 240–480 s.
    static tessavin::WorldDirectorLimits launchLimits();
    /// The storage text of a record that could not be opened, with the reason on its second line.
    static std::string unreadableRecordText(const std::string& reason);

    kit::Date wallNow() const { return wallClock_->now(); }
    double uptime() const { return uptimeClock_->uptime(); }
    std::uint64_t randomSeed();
    void showToast(std::string text);
    std::weak_ptr<AppModel> weakSelf() { return weak_from_this(); }
    /// Runs `job` on the model when it still exists.
    std::function<void()> holdingWeakly(std::function<void(AppModel&)> job);

    // Launch.
    void launch();
    void openRecordAtLaunch(std::optional<std::string>& launchStorageText, tessavin::SessionSnapshot& record);
    void importOldReviews(kit::Date recordUpdatedAt);
    /// The stored sea when the director accepts it, else a new one from `freshSeed`; published and
    /// written into the record.
    void adoptWorld(const std::optional<tessavin::WorldEcosystemState>& stored, std::uint64_t freshSeed);
    void readSettings();
    void installReactions();
    template <class T> void storeOnChange(ModelValue<T>& value, const char* key);
    void installSystemEvents();
    void installProtectionHandlers();
    void mirrorNotificationState();
    void observeWithPublishTelemetry();

    // Tick and presence.
    void perSecondPass(kit::Date tickNow);
    void updateSensorPreview(kit::Date tickNow);
    void updateEEGModeStatus();
    void handle(kit::SystemEvent event);
    void sleep();
    void wake();
    void lockScreen();
    void unlockScreen();
    /// Counts the presence change, then, when `flag` is not yet `raised`: tells the engine, sets the
    /// flag, applies the presence and saves.
    void changePresence(bool& flag, bool raised, const std::function<void()>& tellEngine);
    void applyPresence();
    void stopMoment();
    void releaseSleepDelayAfterSave();
    void willTerminate();

    // Saving.
    void adoptLoadedRecord(tessavin::SessionSnapshot record);
    void takeWriteResult(const SessionWriteResult& result);
    void finishExit();
    void writeExport(const std::filesystem::path& location);
    void probeOwner();

    // World helpers.
    /// The director may count the sea as seen: a world on screen that shows the sea, not the catalog's
    /// inspection (unless a rest world), not the input preview, not paused.
    bool worldSeenByDirector() const;
    tessavin::WorldInputIdentity worldInputIdentity() const;
    void routeWorldInputs(double uptime);
    /// The day's life cues, worked out again only after the record was published anew.
    const std::vector<tessavin::WorldLifeCue>& currentLifeCues();
    void installWorldObservers();
    /// The condition a round starting now records, from the feedback gate.
    tessavin::BiofeedbackCondition feedbackCondition() const;
    // Aurora helpers.
    bool feedbackUsable(const tessavin::WorldFeedbackGate& gate) const;
    bool effectiveReducedMotion() const;
    std::optional<double> liveAuroraSignal() const;
    /// The presence aurora is on screen: no round input, not resting, and the presence tracker shows.
    bool presenceAuroraVisible(const tessavin::WorkingAuroraInput& input) const;
    void resetAuroraFeedback();
    void installFeedbackObservers();
    // Companion helpers.
    ProtectionPresentationValues protectionValues(double remaining) const;
    FocusProtectionPhase protectionPhase() const;
    std::string companionKey() const;
    std::optional<std::string> stillPausedAnchor() const;
    void planReturnNotifications(double remaining);
    void refreshWorldVisibility();
    /// The soundscape plays while sound is on, the system awake and a world on screen; then the instrument.
    void switchAmbientAudio();
    void syncWorldInstrument();

    std::shared_ptr<const kit::WallClock> wallClock_;
    std::shared_ptr<const kit::UptimeClock> uptimeClock_;
    kit::Calendar calendar_;
    std::shared_ptr<kit::Defaults> defaults_;
    std::function<std::uint64_t()> randomWord_;
    SessionWriter::Environment writerEnvironment_;
    std::shared_ptr<kit::SystemEventSource> systemEvents_;
    std::function<void(double, double, std::function<void()>)> startTimer_;
    std::shared_ptr<kit::DesktopSettings> desktopSettings_;
    std::shared_ptr<ModelPublishTelemetry> publishTelemetry_;
    std::shared_ptr<tessavin::WorldSourceStatus> sourceStatus_;
    AppSubsystems subsystems_;

    tessavin::SessionEngine engine_;
    tessavin::WorldDirector worldDirector_;
    std::shared_ptr<SessionWriter> writer_;
    std::optional<std::filesystem::path> recordURL_;
    std::optional<std::string> readOnlyPrimaryBytes_;
    std::optional<std::string> instanceBadge_;
    kit::Subscription eventsSubscription_;

    std::int64_t lastDisplaySecond_ = -1;
    tessavin::SensorEngine sensor_;
    tessavin::EEGModeDisplay eegModeDisplay_;
    std::string lastCompanionKey_;
    // What protection was last handed: a second with the same phase, scope and values hands nothing.
    std::optional<std::tuple<FocusProtectionPhase, std::optional<std::string>, ProtectionPresentationValues>>
        lastProtection_;
    std::optional<StillPausedReminder> stillPausedReminder_;
    double lastSaveUptime_ = 0;
    kit::Date toastUntil_{-1e18};
    bool isSleeping_ = false;
    bool isScreenLocked_ = false;
    bool sleepSavePending_ = false;
    tessavin::WorldAwakeContinuity awakeContinuity_;
    tessavin::WorldInputRouter worldRouter_;
    std::optional<double> lastWorldUptime_;
    std::set<std::string> worldShown_;
    std::optional<std::vector<tessavin::WorldLifeCue>> lifeCues_;
    kit::Subscription lifeCueSubscription_;
    // The focus light preference as last read (-1: to be read): the aurora's scene is worked out each
    // second, and the suite announces each change of the key, so the file is not looked at each time.
    mutable std::atomic<int> focusLight_{-1};
    kit::Subscription focusLightWatch_;
    std::string worldAcquisitionIdentity_ = kit::UUID::random().uuidString();
    RestPostponeMark restPostponedFromPanels_;
    kit::Subscription restPanels_;
    kit::Subscription notificationsOn_;
    kit::Subscription notificationText_;
    std::function<void()> bringToFront_;
    kit::Date ambientBreathingEpoch_;
    tessavin::BiofeedbackCondition lastCondition_ = tessavin::BiofeedbackCondition::unassigned;
    tessavin::WorkingAuroraRound auroraRound_;
    tessavin::AuroraInputBlend auroraBlend_;
    std::optional<std::string> reviewDayKey_;
    std::function<void()> pendingMenuAction_;
    std::optional<tessavin::SessionPhase> pendingMenuPhase_;
    std::function<void(std::optional<std::string>)> exitReply_;
};

} // namespace velmora
