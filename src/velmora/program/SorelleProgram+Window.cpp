#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/desktop/FilePanels.hpp"
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/giftcard/AppGiftCardPresenter.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeFootprintSection.hpp"
#include "velmora/keepsakes/KeepsakeSettingsSection.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/lab/LabPanel.hpp"
#include "velmora/lab/MuseConnectionCard.hpp"
#include "velmora/lab/MuseLabSheet.hpp"
#include "velmora/lab/MuseSignalDiagnosticsView.hpp"
#include "velmora/menubar/MenuBarControllerPreviewLight.hpp"
#include "velmora/menubar/PendingMenuActionNotice.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/menubar/WorldCommandState.hpp"
#include "velmora/menubar/WorldCommands.hpp"
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/RestImmersionOverlay.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"
#include "velmora/seawords/SeaWordsSettingsView.hpp"
#include "velmora/acceptance/EEGAcceptance.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/sheets/DataSafetyBanner.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/shell/NativeMenuLocalization.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"
#include "velmora/shell/StandardMenus.hpp"
#include "velmora/program/ToolsPanelSlots.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/world/frame/DazirSharedRegistry.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/foundation/Defaults.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"

namespace velmora {

// The one quit controller that every request to end the process enters.
void SorelleProgram::makeQuitController()
{
    kit::Application& application = *services_.application;
    AppModel& model = *model_;
    quit_ = std::make_unique<QuitController>(QuitController::Environment{
        .saveBeforeExit =
            [&model, times = quitTimes_, clock = services_.uptimeClock](auto reply) {
                times->asked = clock->uptime();
                // The save may answer after the program is gone: the reply holds only shared state.
                model.saveBeforeExit(
                    [times, clock, reply = std::move(reply)](std::optional<std::string> error) {
                        times->saved = clock->uptime();
                        reply(std::move(error));
                    });
            },
        .cancelExit = [&model] { model.cancelExit(); },
        .flushTelemetry =
            [telemetry = frameTelemetry_.get()](std::function<void()> done) {
                if (telemetry) {
                    telemetry->flush();
                }
                done();
            },
        .reply =
            [&application, events = services_.systemEvents, completed = quitCompleted_, times = quitTimes_,
             clock = services_.uptimeClock](bool terminate) {
                if (terminate) {
                    times->replied = clock->uptime();
                    completed->store(true);
                    if (events) {
                        events->events(kit::SystemEvent::willTerminate);
                    }
                    application.quit(0);
                }
            },
        .presentFailure = [this] { revealWorld(); },
    });
}

// What each slot of the main window shows, from the parts this program has; what has no view yet stays
// empty and is named in the table of parts not built.
void SorelleProgram::fillSlots()
{
    // The ocean is painted beneath the whole interface and takes the pointer the interface leaves; this
    // layer only names it for assistive technology.
    slots_.world = [](const DashboardSlotContext&) {
        return kit::Shape::rectangle().fill(kit::Color::clear()).allowsHitTesting(false);
    };
    // Binds the tray to the model once the window is up (the tray binds itself at start already; a second
    // bind changes nothing).
    slots_.statusBarBridge = [this](const DashboardSlotContext&) {
        return kit::EmptyView().onAppear([this] { tray_->bind(model_, true, [this] { revealWorld(); }); });
    };
    // Whether the record's place came from the environment is the running instance's to say.
    slots_.dataSafetyBanner = [overridden = instance().dataPathOverridden](const DashboardSlotContext& c) {
        std::shared_ptr<AppModel> model = c.model.weak_from_this().lock();
        return kit::View(DataSafetyBanner{
            model ? model : std::shared_ptr<AppModel>(std::shared_ptr<void>(), &c.model), overridden});
    };
    ToolsPanelSlots::fill(slots_, toolsServices());
    fillEEGModeSlots();
    fillKeepsakeSlots();
    fillCollectionSlot();
    fillSeaWordsSlot();
    // The lab over the world, with the buttons of the console sheet below.
    slots_.labPanel = [headband = headband_,
                       zone = services_.calendar ? services_.calendar->timeZone() : kit::TimeZone::current()](
                          const DashboardSlotContext& context) -> kit::View {
        LabPanel::Parts parts;
        parts.console = true;
        parts.connectionCard = [headband, zone] { return kit::View(MuseConnectionCard{headband, zone}); };
        return LabPanel{context.model.shared_from_this(), parts};
    };
    slots_.museLabSheet = [this](const DashboardSlotContext& context) -> kit::View {
        MuseLabSheet sheet{context.model.shared_from_this(), headband_};
        sheet.connectionCard = [headband = headband_, zone = services_.calendar
                                                                 ? services_.calendar->timeZone()
                                                                 : kit::TimeZone::current()] {
            return kit::View(MuseConnectionCard{headband, zone});
        };
        sheet.signalChain = [this] {
            MuseSignalDiagnosticsView page;
            page.muse = headband_;
            page.replayServices.panels = std::shared_ptr<kit::FilePanels>(
                std::shared_ptr<void>(), &services_.application->filePanels());
            if (scene_) {
                page.replayServices.window = scene_->window().number();
            }
            page.uptimeClock = services_.uptimeClock;
            return kit::View(page);
        };
        return sheet;
    };
    slots_.pendingActionNotice = [](const DashboardSlotContext& context) {
        return kit::View(PendingMenuActionNotice{context.model.shared_from_this()});
    };
    // During a rest the window shows the immersive rest view over the ocean, configured from the model at
    // every evaluation of the window.
    slots_.restImmersion = [clock = services_.wallClock](const RestOverlayConfiguration& c) {
        RestImmersionOverlay overlay;
        overlay.timeText = c.timeText;
        overlay.guidance = RestGuidanceRules::resolve(c.recoveryChoice, c.breathingGuidance);
        overlay.recoveryChoice = c.recoveryChoice;
        overlay.breathingEpoch = c.breathingEpoch;
        overlay.inhaleSeconds = c.inhaleSeconds;
        overlay.exhaleSeconds = c.exhaleSeconds;
        overlay.reducedMotion = c.reducedMotion;
        overlay.onExit = c.onExit;
        overlay.escapeEndsRest = c.escapeEndsRest;
        overlay.topInset = c.topInset;
        overlay.onWrapUp = c.onWrapUp;
        overlay.onPostpone = c.onPostpone;
        overlay.now = [clock] { return clock->now(); };
        return overlay.body();
    };
}

// What the tools panel reaches of the program: the collection (made after the window, so looked up when the
// tile is pressed) and the main queue's next turn.
ShellToolsServices SorelleProgram::toolsServices()
{
    ShellToolsServices tools;
    tools.nextTurn = services_.postLater ? services_.postLater : [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    // Outside an acceptance run the page stays "list": every opening starts on the launcher.
    tools.initialPage = [] {
        return parseShellToolsPage(ShellAcceptance::toolsPage()).value_or(ShellToolsPage::list);
    };
    tools.openCollection = [this] {
        if (collection_) {
            collection_->isOpen = true;
        }
    };
    // The life page's note flag lives in this instance's suite, the one the model keeps its settings in.
    tools.lifeStore = std::shared_ptr<kit::Defaults>(std::shared_ptr<void>(), &model_->defaults());
    // The island volcano exists once the ocean's share group has its shared set loaded and the world mesh
    // had a vent; the group is remembered weakly as the ocean makes it, never made here.
    auto group = std::make_shared<std::weak_ptr<kit::GpuShareGroup>>();
    if (services_.gpu) {
        services_.gpu = [make = services_.gpu, group] {
            auto made = make();
            *group = made;
            return made;
        };
    }
    tools.islandVolcanoExists = [group] {
        const auto held = group->lock();
        const auto set = held ? DazirSharedRegistry::shared().cached(*held) : nullptr;
        return set && set->volcano;
    };
    tools.giftCard = giftCard_;
    return tools;
}

void SorelleProgram::makeMainWindow()
{
    kit::Application& application = *services_.application;
    fillSlots();
    MainWindowScene::Parts parts;
    parts.slots = slots_;
    parts.quit = quit_.get();
    parts.frameStore = std::shared_ptr<kit::Defaults>(std::shared_ptr<void>(), &model_->defaults());
    parts.wallNow = [clock = services_.wallClock] { return clock->now(); };
    parts.uptime = [clock = services_.uptimeClock] { return clock->uptime(); };
    parts.cameraPinnedByAcceptance = EEGAcceptance::pinsCamera(
        instance().isFormal(), services_.acceptanceEnvironment.value_or(services_.environment));
    // The settings sheet's preview row plays on the tray's light, which exists before the window.
    const auto schedule = [&application](double interval, bool repeats, std::function<void()> fire) {
        return application.schedule(interval, repeats, std::move(fire));
    };
    const auto cancel = [&application](long id) { application.cancel(id); };
    const auto settings = services_.desktopSettings;
    const auto systemReducesMotion = [settings] { return settings && kit::reduceMotionFrom(*settings); };
    StatusBarController::Environment tray;
    tray.light.uptime = [clock = services_.uptimeClock] { return clock->uptime(); };
    tray.light.schedule = schedule;
    tray.light.cancel = cancel;
    tray.light.systemReducesMotion = systemReducesMotion;
    tray.light.lowPowerMode = [] { return RenderPowerMonitor::shared().lowPowerMode; };
    tray.light.trayShown = [this] { return trayShown(); };
    tray.statusItem = &application.statusItem();
    tray.schedule = schedule;
    tray.cancel = cancel;
    tray.menu.wallClock = services_.wallClock;
    tray.menu.uptimeClock = services_.uptimeClock;
    tray.menu.systemReducesMotion = systemReducesMotion();
    tray.menu.showAbout = [this] { showAbout(); };
    tray.menu.requestQuit = [this] { quit_->requestQuit(); };
    tray.menu.showGiftCard = [this] { giftCard_->present(); };
    tray.menu.openCollection = [this] {
        if (collection_) {
            collection_->isOpen = true;
        }
    };
    tray_ = std::make_unique<StatusBarController>(std::move(tray));
    parts.menuBarLight = std::make_shared<MenuBarControllerPreviewLight>(tray_->light());
    parts.keepsakeSettings = [keepsakes = keepsakes_] {
        return kit::View(KeepsakeSettingsSection{keepsakes});
    };
    parts.seaWordsSettings = [preferences = seaWordsPreferences_.get()] {
        return kit::View(SeaWordsSettingsView{preferences});
    };
    // Shown when the menu bar is in place: one that comes after the window is up grows it, and the display
    // server and the window each redraw the whole window again at the start.
    parts.showsAtOnce = false;
    if (acceptance_) {
        parts.appeared = [this] { ShellAcceptance::runIfRequested(*acceptance_); };
    }
    scene_ = std::make_unique<MainWindowScene>(application, *model_, std::move(parts));
    scene_->window().host().invalidateOn(eegMode_->willChange);
    // The sensor lab reads the headband model as it draws: while it is open, every change redraws it.
    subscriptions_.push_back(headband_->willChange.subscribe([this] {
        if (headband_->showConsole()) {
            scene_->window().host().invalidate();
        }
    }));
    scene_->window().host().invalidateOn(sourceStatus_->sources);
    // Closing the window hides it and the program runs on, reached again through the tray's planet. A
    // desktop with no tray would leave a hidden window nobody can reopen, so there closing is a saved quit;
    // asked at each close, since a panel can end or start again while the program runs.
    scene_->window().setCloseRequestHandler([this] {
        if (trayShown()) {
            return true;
        }
        quit_->requestQuit();
        return false;
    });
    followKeepsakes();
    model_->setBringToFront([this] { revealWorld(); });
    if (notifications_) {
        notifications_->onOpenApp = [model = model_.get()] { model->bringToFront(); };
    }
    ocean_ = std::make_unique<MainWindowOcean>(services_, scene_->window(), *model_, frameTelemetry_.get());
    // A full-screen rest shows the same world on its first screen, drawn by a renderer of its own on the
    // ocean's GPU while the main window's pauses beneath the cover.
    protection_->showRestWorld(
        [ocean = ocean_.get()](kit::Window& cover) { return ocean->restWorld(cover); });
}

bool SorelleProgram::trayShown() const
{
    return services_.trayShown.value_or(services_.application->statusItem().isShownByDesktop());
}

void SorelleProgram::revealWorld()
{
    scene_->bringToFront();
    if (services_.raiseWindow) {
        services_.raiseWindow(scene_->window());
    }
}

// The about panel: one small window, made when first asked for and shown again after.
void SorelleProgram::showAbout()
{
    kit::Application& application = *services_.application;
    kit::Window* about = application.registry().byIdentifier("about");
    if (!about) {
        kit::WindowDescriptor descriptor;
        descriptor.identifier = "about";
        descriptor.title = L10n::text("关于Sorelle");
        descriptor.kind = kit::WindowKind::panel;
        descriptor.contentSize = {320, 150};
        descriptor.background = DazirTheme::ink();
        about = &application.makeWindow(descriptor, [] { return WorldCommands::aboutPanel(); });
        about->setCloseRequestHandler([about] {
            about->hide();
            return false;
        });
    }
    about->show();
    if (services_.raiseWindow) {
        services_.raiseWindow(*about);
    }
}

// The planet in the tray, bound to the model for the whole run; its menu offers the same actions.
void SorelleProgram::makeTray()
{
    const auto settings = services_.desktopSettings;
    const std::function<bool()> systemReducesMotion = [settings] {
        return settings && kit::reduceMotionFrom(*settings);
    };
    const std::function<bool()> lowPowerMode = [] { return RenderPowerMonitor::shared().lowPowerMode; };
    tray_->bind(model_, true, [this] { revealWorld(); });
    // Said when a panel ends or starts again: from then on a close quits, or hides again.
    kit::StatusItem& item = services_.application->statusItem();
    subscriptions_.push_back(item.hostChanged.subscribe([&item] {
        static const kit::Log trayLog("org.sorelle.velmora", "tray");
        trayLog.info(item.isShownByDesktop()
                         ? "tray host back: the planet shows again, closing the window hides it"
                         : "tray host gone: closing the window quits");
    }));
    tray_->attachPlanetCard(
        {&services_.application->backend(), &kit::MainQueue::shared(),
         MenuPlanetCardFeed::inputs(model_, ocean_->world().menu(), systemReducesMotion, lowPowerMode),
         MenuPlanetCardFeed::shippedTerrain()});
}

// What the standard menu items do here: the application's commands first, edit keys go to the focused
// view, window items to the window.
void SorelleProgram::performMenuAction(const std::string& action)
{
    kit::Window& window = scene_->window();
    if (commands_->perform(action)) {
        return;
    } else if (auto key = StandardMenus::editKey(action)) {
        window.keyDown(*key);
    } else if (action == "arrangeInFront:") {
        revealWorld();
    } else if (services_.windowAction) {
        services_.windowAction(window, action);
    }
}

// The menu bar: the desktop's standard menus in the application's language, with the application's own
// commands, which follow the command state.
void SorelleProgram::makeMainMenu()
{
    commandState_ = std::make_unique<WorldCommandState>(model_);
    commands_ = std::make_unique<WorldCommands>(WorldCommands::Environment{
        .model = model_,
        .state = commandState_.get(),
        .menu = &mainMenu_,
        .wallClock = services_.wallClock,
        .uptimeClock = services_.uptimeClock,
        .revealWorld = [this] { revealWorld(); },
        .showAbout = [this] { showAbout(); },
        .requestQuit = [this] { quit_->requestQuit(); },
        .workspace = services_.workspace.get(),
        .uncoverWorld =
            [this] {
                if (!collection_ || !collection_->isOpen.get()) {
                    return false;
                }
                collection_->isOpen = false;
                return true;
            },
    });
    StandardMenus::build(mainMenu_, [this](const std::string& action) { performMenuAction(action); });
    commands_->install();
    // The desktop only shows the menus' keys: the main window's keys reach the commands here first.
    subscriptions_.push_back(
        kit::KeyMonitor::shared().add([this](kit::Window& window, const kit::KeyEvent& event) {
            if (window.number() != scene_->window().number()) {
                return false;
            }
            if (commands_->handleKey(event)) {
                return true;
            }
            if (auto action = StandardMenus::actionForKey(event)) {
                performMenuAction(*action);
                return true;
            }
            return false;
        }));
    if (services_.showMainMenu) {
        menuBar_ = services_.showMainMenu(mainMenu_, scene_->window().number());
    }
    const auto post = services_.postLater ? services_.postLater : [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    menuLocalization_ = std::make_unique<NativeMenuLocalization>(NativeMenuLocalization::Environment{
        &mainMenu_, post,
        [this] { return services_.isFullScreen && services_.isFullScreen(scene_->window()); }});
    menuLocalization_->install();
    subscriptions_.push_back(AppLocalization::shared().objectWillChange.subscribe(
        [this] { menuLocalization_->scheduleRefresh(); }));
}

} // namespace velmora
