#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/services/DesktopApplications.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/desktop/services/SoundTheme.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/app/AmbientAudioAdapter.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/app/ModelPublishTelemetry.hpp"
#include "velmora/app/WorldInstrumentAdapter.hpp"
#include "velmora/audio/AmbientAudio.hpp"
#include "velmora/program/ApplicationTimerHost.hpp"
#include "velmora/audio/WorldInstrumentAudio.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionHost.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/headband/MuseTransport.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/menubar/WorldCommandState.hpp"
#include "velmora/menubar/WorldCommands.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"
#include "velmora/seawords/SeaWordsLayer.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsRestLine.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/shell/NativeMenuLocalization.hpp"
#include "velmora/acceptance/AcceptanceHarness.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"

#include <cmath>
#include <future>
#include <string>

namespace velmora {
namespace {

/// The application's view of the one desktop settings reader the model also reads, so the desktop is asked
/// once.
class SharedDesktopSettings final : public kit::DesktopSettings {
  public:
    explicit SharedDesktopSettings(std::shared_ptr<kit::DesktopSettings> settings)
        : settings_(std::move(settings))
    {
    }
    std::optional<bool> animationsEnabled() const override { return settings_->animationsEnabled(); }
    void onChange(std::function<void()> changed) override { settings_->onChange(std::move(changed)); }

  private:
    std::shared_ptr<kit::DesktopSettings> settings_;
};

} // namespace

SorelleProgram::SorelleProgram(SorelleServices services) : services_(std::move(services))
{
    // Which instance runs and its one preferences suite are decided before any part is made, and every part
    // is handed those; nothing below reads the process's own variables.
    if (!services_.instance) {
        services_.instance = tessavin::VelmoraInstance::running(services_.environment);
    }
    if (!services_.wallClock) {
        services_.wallClock = {std::shared_ptr<void>(), &kit::SystemWallClock::shared()};
    }
    if (!services_.uptimeClock) {
        services_.uptimeClock = {std::shared_ptr<void>(), &kit::SystemUptimeClock::shared()};
    }
    openPreferences();
    // The interface language: the system's languages from the program's environment, the choice in its suite.
    languageScope_ = L10n::useEnvironment(services_.environment, services_.defaults);
    // Where a development instance's ocean resources are looked for first.
    DazirAssetSearch::useEnvironment(services_.environment);
    // The world this process builds shows continents as the program's environment or suite says.
    DazirContinents::useEnabled(DazirContinents::isEnabled(services_.environment, services_.defaults.get()));
    // Whether the ocean's frames are recorded, and where.
    frameTelemetry_ = DazirFrameTelemetry::fromEnvironment(
        [environment = services_.environment](const std::string& name) { return environment.value(name); });
    makeHeapGiveBack();
    makeSubsystems();
    makeKeepsakes();
    makeModel();
    makeEEGMode();
    makeAcceptance();
    makeQuitController();
    makeSeaWords();
    makeMainWindow();
    makeSeaWordsLayer();
    makeTray();
    makeMainMenu();
    makeCollection();
    followLargeSurfaces();
    scene_->window().show();
}

SorelleProgram::~SorelleProgram()
{
    if (collectionTimer_ != 0) {
        services_.application->cancel(collectionTimer_);
    }
    subscriptions_.clear();
    // The ocean's GPU objects and the shared set's die with the process, never under a context that is
    // already gone: an ocean with a GPU is kept, never destroyed (not even by the exit's static destructors,
    // when the application its world's timers belong to has gone), and reachable from a static, so a leak
    // checker sees it as still reachable; a headless one goes with the program.
    if (ocean_ && ocean_->hasGpu()) {
        static auto* const kept = new std::vector<std::unique_ptr<MainWindowOcean>>();
        static auto* const keptTelemetry = new std::vector<std::unique_ptr<DazirFrameTelemetry>>();
        ocean_->stop();
        kept->push_back(std::move(ocean_));
        // Its renderers record to the program's recorder: kept with them.
        keptTelemetry->push_back(std::move(frameTelemetry_));
    }
}

// One suite for the model, the keepsakes, the gift card, the language and every other preference alike: the
// instance's, or the application's standard one when that cannot be opened.
void SorelleProgram::openPreferences()
{
    if (services_.defaults) {
        return;
    }
    try {
        services_.defaults =
            std::make_shared<kit::Defaults>(instance().defaultsSuiteName, services_.environment);
    } catch (const std::exception& error) {
        kit::Log(std::string(AppIdentity::bundleIdentifier()), "preferences")
            .error("preferences suite \"" + instance().defaultsSuiteName + "\" cannot be opened (" +
                   error.what() + "); the standard one holds the settings");
        services_.defaults = std::make_shared<kit::Defaults>("org.sorelle.velmora", services_.environment);
    }
}

// The desktop's own services in place of the model's inert stand-ins: the sound on the audio output, the
// toolkit's file panels, the headband, return notifications and focus protection. The audio engines are
// built only when sound is first switched on, so a machine without an audio server starts as before.
void SorelleProgram::makeSubsystems()
{
    kit::Application& application = *services_.application;
    HeadbandLiveEnvironment headband;
    headband.processEnvironment = services_.environment;
    headband.defaults = services_.defaults;
    // Beside the record, in the running instance's data folder.
    headband.dataDirectory =
        services_.recordURL.empty() ? instance().dataDirectory() : services_.recordURL.parent_path();
    headband.filePanels =
        std::shared_ptr<kit::FilePanels>(std::shared_ptr<void>(), &application.filePanels());
    headband.revealFile = services_.revealFile;
    headband_ = std::make_shared<HeadbandLiveModel>(
        services_.headbandTransport ? services_.headbandTransport()
                                    : std::make_unique<MuseTransport>(services_.environment),
        services_.uptimeClock, std::move(headband));
    if (services_.notifications) {
        notifications_ = ReturnNotificationService::make(services_.notifications, *services_.wallClock);
    }
    protection_ = std::make_unique<FocusProtectionAssembly>();
    if (services_.workspace) {
        *protection_ = FocusProtectionAssembly::make(application, services_.workspace,
                                                     services_.pointerLocation, *services_.wallClock);
    }
}

void SorelleProgram::makeModel()
{
    kit::Application& application = *services_.application;
    AppModel::Environment environment;
    environment.wallClock = services_.wallClock;
    environment.uptimeClock = services_.uptimeClock;
    environment.calendar = services_.calendar;
    environment.defaults = services_.defaults;
    environment.recordURL = services_.recordURL;
    if (environment.recordURL.empty()) {
        // The running instance's own record, and its badge beside it.
        environment.recordURL = tessavin::SessionStore::defaultURL(instance());
        environment.instanceBadge = instance().badge();
    }
    environment.randomWord = services_.randomWord;
    environment.writer = services_.writer;
    environment.systemEvents = services_.systemEvents;
    environment.desktopSettings = services_.desktopSettings;
    environment.publishTelemetry = ModelPublishTelemetry::make(services_.environment, services_.uptimeClock);
    // The acting sources the model publishes each second, which an acceptance run outside the released
    // application forces from the program's environment.
    sourceStatus_ = std::make_shared<tessavin::WorldSourceStatus>(tessavin::WorldSourceStatus::forcedSources(
        services_.acceptanceEnvironment.value_or(services_.environment), instance().isFormal()));
    environment.sourceStatus = sourceStatus_;
    environment.subsystems.muse = headband_;
    environment.subsystems.keepsakes = keepsakes_;
    environment.subsystems.worldFeed = worldFeed_;
    if (services_.audioEngines) {
        audioTimers_ = std::make_unique<ApplicationTimerHost>(application);
        auto ambient =
            std::make_shared<AmbientAudio>(services_.audioEngines, *audioTimers_, *services_.uptimeClock);
        auto instrument =
            std::make_shared<WorldInstrumentAudio>(services_.audioEngines, kit::MainQueue::shared());
        environment.subsystems.audio = std::make_shared<AmbientAudioAdapter>(std::move(ambient));
        environment.subsystems.worldInstrument =
            std::make_shared<WorldInstrumentAdapter>(std::move(instrument));
    }
    environment.subsystems.applications = std::make_shared<kit::DesktopApplications>(services_.environment);
    environment.subsystems.filePanels =
        std::shared_ptr<kit::FilePanels>(std::shared_ptr<void>(), &application.filePanels());
    if (services_.sound) {
        environment.subsystems.sound = services_.sound;
    }
    if (notifications_) {
        environment.subsystems.notifications = notifications_;
    }
    if (protection_->controller) {
        environment.subsystems.protection = protection_->controller;
    }
    environment.startTimer = [&application](double interval, double, std::function<void()> tick) {
        application.schedule(interval, true, std::move(tick));
    };
    model_ = AppModel::make(std::move(environment));
    // Switching the headband on starts the bridge and a scan, as the lab's enable button does.
    subscriptions_.push_back(model_->useMuse.subscribe([headband = headband_](bool on) {
        if (on) {
            headband->scan();
        }
    }));
    if (model_->useMuse && headband_->hasHelper()) {
        headband_->scan();
    }
    if (services_.desktopSettings) {
        application.setDesktopSettings(std::make_unique<SharedDesktopSettings>(services_.desktopSettings));
    }
}

void SorelleProgram::requestQuit()
{
    quit_->requestQuit(QuitController::Origin::system);
}

void SorelleProgram::becameActive()
{
    if (menuLocalization_) {
        menuLocalization_->scheduleRefresh();
    }
}

void SorelleProgram::stop()
{
    if (stopped_) {
        return;
    }
    stopped_ = true;
    const auto now = [clock = services_.uptimeClock] { return clock->uptime(); };
    const double began = now();
    // The windows and the tray go first: a hung bridge holds the exit for up to 4 s on its stop schedule,
    // and nothing would answer them meanwhile.
    for (kit::Window* window : services_.application->registry().visible()) {
        window->hide();
    }
    services_.application->statusItem().setVisible(false);
    const double hidden = now();
    // The bridge's release and the ocean's stop need nothing of each other: the bridge is waited for on
    // its stop schedule beside the ocean, so the exit takes the longer of the two, not their sum. The
    // bridge is always waited for to the end, never left holding the headband.
    std::future<double> bridge =
        std::async(std::launch::async, [wait = headband_->beginReleasingBridge(), now] {
            wait();
            return now();
        });
    ocean_->stop(services_.uptimeClock.get());
    const double oceanStopped = now();
    const double released = bridge.get();
    logQuit(began, hidden, released, oceanStopped, now());
}

bool SorelleProgram::leftGpuWork() const
{
    return ocean_ && ocean_->leftGpuWork();
}

// Where a quit's time went, in one line: the final save, the loop's end, the windows' withdrawal, then the
// bridge's release and the ocean's stop (side by side, each from the windows' withdrawal) and the whole stop.
void SorelleProgram::logQuit(double began, double hidden, double released, double oceanStopped,
                             double stoppedAt) const
{
    const auto ms = [](double from, double to) {
        return from < 0 || to < from ? std::string("-") : std::to_string(std::lround((to - from) * 1000));
    };
    const QuitTimes& q = *quitTimes_;
    static const kit::Log quitLog("org.sorelle.velmora", "application");
    quitLog.info("quit: save " + ms(q.asked, q.saved) + " ms, loop " + ms(q.replied, began) +
                 " ms, windows " + ms(began, hidden) + " ms, bridge " + ms(hidden, released) + " ms, ocean " +
                 ms(hidden, oceanStopped) + " ms, stop " + ms(hidden, stoppedAt) + " ms");
}

} // namespace velmora
