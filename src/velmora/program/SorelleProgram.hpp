#pragma once

#include "kit/desktop/MainMenu.hpp"
#include "kit/foundation/Signal.hpp"
#include "velmora/program/SorelleServices.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"
#include "velmora/shell/DashboardSlots.hpp"
#include "velmora/tools/ShellToolsServices.hpp"

#include <atomic>
#include <memory>
#include <vector>

namespace kit {
class SerialQueue;
}

namespace tessavin {
class WorldSourceStatus;
}

namespace velmora {

class AppGiftCardPresenter;
class AppKeepsakeController;
class AppModel;
class ApplicationTimerHost;
class CollectionController;
class CollectionHost;
class CollectionModelFrames;
class DazirFrameTelemetry;
class DazirWorldStateFeed;
class EEGModeCenter;
class HeadbandLiveModel;
class HeapGiveBack;
class MainWindowScene;
class MainWindowOcean;
class NativeMenuLocalization;
class QuitController;
class ReturnNotificationService;
class SeaWordsLayer;
class SeaWordsPreferences;
class SeaWordsRestLine;
class SeaWordsStage;
class StatusBarController;
class WorldCommandState;
class WorldCommands;
struct AcceptanceHarness;
struct FocusProtectionAssembly;

/// The whole program put together from its platform services: the application model with every
/// subsystem (sound, headband, notifications, focus protection), the main window with every slot that
/// has a view, the ocean beneath it, the tray, the main menu, the keepsake keeper, the collection and the
/// one quit controller every request to end the process enters. `main` makes the real services, this,
/// and runs the loop; tests make headless services and drive the same program.
class SorelleProgram {
  public:
    explicit SorelleProgram(SorelleServices services);
    ~SorelleProgram();
    SorelleProgram(const SorelleProgram&) = delete;
    SorelleProgram& operator=(const SorelleProgram&) = delete;

    AppModel& model() { return *model_; }
    /// What gives freed memory back once the program is quiet after a large surface closed.
    const HeapGiveBack& heapGiveBack() const { return *heapGiveBack_; }
    EEGModeCenter& eegModeCenter() { return *eegMode_; }
    MainWindowScene& mainWindow() { return *scene_; }
    StatusBarController& tray() { return *tray_; }
    WorldCommands& commands() { return *commands_; }
    const kit::MainMenu& mainMenu() const { return mainMenu_; }
    CollectionController& collection() { return *collection_; }
    /// Draws the pictures of the collection's 3D previews in the main window.
    const CollectionModelFrames& previewFrames() const { return *previewFrames_; }
    AppKeepsakeController& keepsakes() { return *keepsakes_; }
    /// The one road from the model and the keepsakes to the ocean's renderers.
    DazirWorldStateFeed& worldFeed() { return *worldFeed_; }
    AppGiftCardPresenter& giftCard() { return *giftCard_; }
    SeaWordsStage& seaWordsStage() { return *seaWordsStage_; }
    SeaWordsPreferences& seaWordsPreferences() { return *seaWordsPreferences_; }
    SeaWordsLayer& seaWordsLayer() { return *seaWordsLayer_; }
    MainWindowOcean& ocean() { return *ocean_; }
    /// The feedback sources acting on the world, as the model publishes them and every badge shows them.
    tessavin::WorldSourceStatus& sourceStatus() { return *sourceStatus_; }
    /// The recorder of the ocean's frames, when the program's environment asks for one.
    DazirFrameTelemetry* frameTelemetry() { return frameTelemetry_.get(); }
    /// The acceptance harness, when the program was started as an acceptance run.
    AcceptanceHarness* acceptance() { return acceptance_.get(); }

    /// The slots of the main window as this program fills them (the round panels and sheets come on top
    /// from the window itself).
    const DashboardSlots& slots() const { return slots_; }

    /// A request to end the program from outside (a termination signal, the session ending): nobody is
    /// asked anything, even when the final save fails.
    void requestQuit();
    /// The program became the active application again.
    void becameActive();
    /// After the loop: the windows and the tray withdrawn, then the headband bridge released (on its stop
    /// schedule) beside the ocean's stop, before the process ends.
    void stop();
    /// The stop left GPU work running past its bound: the process ends without tearing anything down.
    bool leftGpuWork() const;

  private:
    /// The running instance, decided once before any part is made.
    const tessavin::VelmoraInstance& instance() const { return *services_.instance; }
    void openPreferences();
    void makeSubsystems();
    void makeModel();
    void makeEEGMode();
    void makeQuitController();
    void makeMainWindow();
    void makeTray();
    void makeMainMenu();
    void makeCollection();
    void makeKeepsakes();
    void fillKeepsakeSlots();
    void followKeepsakes();
    void makeAcceptance();
    std::function<bool()> acceptanceGate() const;
    void fillSlots();
    void fillEEGModeSlots();
    ShellToolsServices toolsServices();
    void refreshCollection();
    void fillCollectionSlot();
    kit::View keepsakeFootprints();
    void makeCollectionHost();
    void makeHeapGiveBack();
    void followLargeSurfaces();
    SeaWordsCardSequence::Services seaWordsCardServices();
    void makeSeaWords();
    void fillSeaWordsSlot();
    void makeSeaWordsLayer();
    void showAbout();
    void revealWorld();
    /// Whether a tray shows the program's planet now, so a hidden window can be reached again.
    bool trayShown() const;
    void performMenuAction(const std::string& action);
    void logQuit(double began, double hidden, double released, double oceanStopped, double stoppedAt) const;

    SorelleServices services_;
    /// The interface language follows the program's environment and suite while the program lives.
    std::shared_ptr<void> languageScope_;
    /// Outlives every renderer that records to it.
    std::unique_ptr<DazirFrameTelemetry> frameTelemetry_;
    DashboardSlots slots_;
    /// Outlives the model, whose audio engines schedule on it.
    std::unique_ptr<ApplicationTimerHost> audioTimers_;
    std::shared_ptr<HeadbandLiveModel> headband_;
    std::shared_ptr<ReturnNotificationService> notifications_;
    // The sea words outlive the windows and the rest panels that show them.
    std::unique_ptr<SeaWordsPreferences> seaWordsPreferences_;
    std::unique_ptr<SeaWordsStage> seaWordsStage_;
    std::unique_ptr<SeaWordsLayer> seaWordsLayer_;
    std::unique_ptr<SeaWordsRestLine> seaWordsRestLine_;
    /// Outlives the protection's overlays and the window, which follow it.
    std::shared_ptr<tessavin::WorldSourceStatus> sourceStatus_;
    std::unique_ptr<FocusProtectionAssembly> protection_;
    std::shared_ptr<DazirWorldStateFeed> worldFeed_;
    std::shared_ptr<AppModel> model_;
    std::shared_ptr<EEGModeCenter> eegMode_;
    std::unique_ptr<QuitController> quit_;
    std::unique_ptr<StatusBarController> tray_;
    std::unique_ptr<MainWindowScene> scene_;
    std::unique_ptr<MainWindowOcean> ocean_;
    std::unique_ptr<WorldCommandState> commandState_;
    kit::MainMenu mainMenu_;
    std::unique_ptr<WorldCommands> commands_;
    std::shared_ptr<void> menuBar_;
    std::unique_ptr<NativeMenuLocalization> menuLocalization_;
    std::unique_ptr<CollectionController> collection_;
    std::unique_ptr<CollectionHost> collectionHost_;
    std::shared_ptr<CollectionModelFrames> previewFrames_;
    std::shared_ptr<AppKeepsakeController> keepsakes_;
    std::shared_ptr<AppGiftCardPresenter> giftCard_;
    std::unique_ptr<AcceptanceHarness> acceptance_;
    /// The ordinary quit reached its end (the final save done, the loop told to end).
    std::shared_ptr<std::atomic<bool>> quitCompleted_ = std::make_shared<std::atomic<bool>>(false);
    /// When the last quit was asked for, its final save answered and the loop was told to end (uptime
    /// seconds; negative before), for the quit's account in the log.
    struct QuitTimes {
        double asked = -1;
        double saved = -1;
        double replied = -1;
    };
    std::shared_ptr<QuitTimes> quitTimes_ = std::make_shared<QuitTimes>();
    // The memory a large surface freed goes back to the system once the program is quiet after its close,
    // on a worker of its own.
    std::unique_ptr<kit::SerialQueue> heapWorker_;
    std::shared_ptr<HeapGiveBack> heapGiveBack_;
    std::vector<kit::Subscription> subscriptions_;
    long collectionTimer_ = 0;
    bool stopped_ = false;
    /// Jobs posted from other threads run only while the program lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
