// Qt's "emit"/"signals" macros would rewrite our own members of those names.
#define QT_NO_KEYWORDS
#include "kit/desktop/Application.hpp"
#include "kit/desktop/DesktopEntries.hpp"
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/MainMenu.hpp"
#include "kit/desktop/SoundTheme.hpp"
#include "kit/desktop/SystemEventSource.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "kit/desktop/qt/DBusPowerStatus.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"
#include "kit/desktop/qt/QtUnderlayInput.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/xcb/XcbWorkspace.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/notify/qt/FreedesktopNotificationCenter.hpp"
#include "velmora/app/AmbientAudioAdapter.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/app/WorldInstrumentAdapter.hpp"
#include "velmora/audio/AmbientAudio.hpp"
#include "velmora/audio/AudioEngineFactory.hpp"
#include "velmora/audio/AudioTimerHost.hpp"
#include "velmora/audio/WorldInstrumentAudio.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/headband/MuseTransport.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/menubar/PendingMenuActionNotice.hpp"
#include "velmora/menubar/MenuBarControllerPreviewLight.hpp"
#include "velmora/menubar/StatusBarController.hpp"
#include "velmora/menubar/WorldCommandState.hpp"
#include "velmora/menubar/WorldCommands.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"
#include "velmora/shell/MainWindowScene.hpp"
#include "velmora/shell/NativeMenuLocalization.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/shell/StandardMenus.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/ApplicationWorldTimers.hpp"
#include "velmora/world/DazirFrameTelemetry.hpp"
#include "velmora/world/DazirSharedRegistry.hpp"
#include "velmora/world/DazirSharedRendererSource.hpp"
#include "velmora/world/RenderPowerMonitor.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <future>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "application");
    return instance;
}

// The termination signals are read from a descriptor in the run loop, never in a handler, so the final
// save runs on the main thread like any other work. Blocked before any thread starts, so every thread
// inherits the mask and none of them takes the signal.
int blockTerminationSignals()
{
    sigset_t terminationSignals;
    sigemptyset(&terminationSignals);
    sigaddset(&terminationSignals, SIGTERM);
    sigaddset(&terminationSignals, SIGINT);
    sigaddset(&terminationSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr);
    return signalfd(-1, &terminationSignals, SFD_NONBLOCK | SFD_CLOEXEC);
}

// The top-level widget that shows a kit window.
QWidget* widgetOf(const kit::Window& window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property("kitWindowNumber").toInt() == window.number()) {
            return widget;
        }
    }
    return nullptr;
}

void raise(const kit::Window& window)
{
    if (QWidget* widget = widgetOf(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

// What the standard menu items do here: the application's commands first, edit keys go to the focused
// view, window items to the window.
void performMenuAction(const std::string& action, velmora::MainWindowScene& scene,
                       velmora::WorldCommands& commands)
{
    kit::Window& window = scene.window();
    QWidget* widget = widgetOf(window);
    if (commands.perform(action)) {
        return;
    } else if (auto key = velmora::StandardMenus::editKey(action)) {
        window.keyDown(*key);
    } else if (action == "arrangeInFront:") {
        scene.bringToFront();
        raise(window);
    } else if (widget && action == "performMiniaturize:") {
        widget->showMinimized();
    } else if (widget && action == "performZoom:") {
        widget->isMaximized() ? widget->showNormal() : widget->showMaximized();
    } else if (widget && action == "toggleFullScreen:") {
        widget->isFullScreen() ? widget->showNormal() : widget->showFullScreen();
    } else if (widget && action == "performClose:") {
        widget->close();
    }
}

// The headband's recordings are shown in the desktop's file manager over the session bus; without one,
// nothing opens and the log says so.
void revealInFileManager(const std::filesystem::path& file)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString()} << QString();
    if (!QDBusConnection::sessionBus().send(call)) {
        log().notice("no file manager on the session bus to show " + file.string());
    }
}

// The live headband model, made before the application model that owns it. It reads the system uptime the
// model ticks with, and its panels are the desktop's.
std::shared_ptr<velmora::HeadbandLiveModel> makeHeadband(kit::Application& application)
{
    velmora::HeadbandLiveEnvironment environment;
    environment.filePanels =
        std::shared_ptr<kit::FilePanels>(std::shared_ptr<void>(), &application.filePanels());
    environment.revealFile = revealInFileManager;
    return std::make_shared<velmora::HeadbandLiveModel>(
        std::make_unique<velmora::MuseTransport>(),
        std::shared_ptr<const kit::UptimeClock>(&kit::SystemUptimeClock::shared(),
                                                [](const kit::UptimeClock*) {}),
        std::move(environment));
}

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

/// The desktop's own services in place of the model's inert stand-ins: the sound on the default audio
/// output, the toolkit's file panels and the desktop's motion preference. The engines are built only when
/// sound is first switched on, so a machine without an audio server starts as before.
void handRealSubsystems(kit::Application& application, velmora::AppModel::Environment& environment,
                        const std::shared_ptr<kit::DesktopSettings>& desktopSettings)
{
    // The model is never released, so what its audio holds lives as long as the process.
    static velmora::ApplicationTimerHost timers(application);
    auto ambient = std::make_shared<velmora::AmbientAudio>(velmora::defaultAudioEngineFactory(), timers,
                                                           kit::SystemUptimeClock::shared());
    auto instrument = std::make_shared<velmora::WorldInstrumentAudio>(velmora::defaultAudioEngineFactory(),
                                                                      timers, kit::MainQueue::shared());
    environment.subsystems.audio = std::make_shared<velmora::AmbientAudioAdapter>(std::move(ambient));
    environment.subsystems.worldInstrument =
        std::make_shared<velmora::WorldInstrumentAdapter>(std::move(instrument));
    environment.subsystems.filePanels =
        std::shared_ptr<kit::FilePanels>(&application.filePanels(), [](kit::FilePanels*) {});
    environment.subsystems.sound = kit::SoundTheme::desktop();
    environment.desktopSettings = desktopSettings;
}

/// Without a GPU the ocean view only shows why.
struct NoRenderers final : velmora::DazirRendererSource {
    std::optional<Maker> cached() override { return std::nullopt; }
    void load(Completion completion) override { completion(nullptr, std::string()); }
};

/// The ocean beneath the main window's interface: the process's power monitor, the GPU share group whose
/// shared set every ocean view borrows, and the main window's ocean view with its input and presenter.
struct Ocean {
    velmora::ApplicationWorldTimers timers;
    std::shared_ptr<kit::GpuShareGroup> group;
    std::shared_ptr<kit::GpuContext> context;
    std::unique_ptr<velmora::DazirRendererSource> renderers = std::make_unique<NoRenderers>();
    std::shared_ptr<kit::Device> device;
    std::unique_ptr<velmora::MainWindowWorld> world;
    std::shared_ptr<void> input;
    kit::QtUpdateRequests updates;

    Ocean(kit::Application& application, kit::Window& window, velmora::AppModel& model,
          kit::SystemEventSource& events, const std::shared_ptr<kit::DesktopSettings>& desktopSettings)
        : timers(application)
    {
        velmora::RenderPowerMonitor::installShared(
            std::make_shared<velmora::RenderPowerMonitor>(velmora::RenderPowerMonitor::Services{
                kit::makeDBusPowerStatus(), &events, &model.defaults(), &timers}));
        velmora::DazirSharedRegistry::setApplicationHooks(
            [&application](double delay, std::function<void()> job) {
                application.schedule(delay, false, job);
            },
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
        try {
            group = kit::GpuShareGroup::headless();
            context = group->makeContext();
            device = kit::Device::makeOpenGL(context);
        } catch (const std::exception& error) {
            log().error(std::string("no GPU for the ocean: ") + error.what());
        }
        if (group) {
            renderers = std::make_unique<velmora::DazirSharedRendererSource>(
                group, velmora::DazirSharedRegistry::shared());
        }
        updates = kit::installQtUpdateRequests(window, [this] {
            if (world) {
                if (const auto renderer = world->view().renderer()) {
                    velmora::MenuPlanetCardFeed::join(*renderer, world->menu());
                }
                world->displayLinkUpdate();
            }
        });
        world = std::make_unique<velmora::MainWindowWorld>(velmora::MainWindowWorld::Services{
            application, window, model, device, *renderers, timers,
            [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); },
            [&window] { return kit::qtBackingScale(window); },
            [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
            [desktopSettings] { return kit::reduceMotionFrom(*desktopSettings); },
            kit::makeQtUnderlayPresenter(window, context), updates.request, nullptr,
            [this] {
                if (context) {
                    context->makeCurrent();
                }
            }});
        input = kit::installQtUnderlayInput(window, *world);
    }
    // Before the application goes: no input, no frames, and the power monitor (whose timers are the
    // application's) back to the inert default.
    void stop()
    {
        input.reset();
        world->view().invalidateDisplayLink();
        world->view().removeObserversAndTimers();
        velmora::RenderPowerMonitor::installShared(nullptr);
        // The shared set may still be building on the group's worker, and a frame may still be on the GPU
        // (seconds on a software rasteriser): the process ends only once both are done, never while the
        // driver's threads still work for it.
        if (group) {
            auto idle = std::make_shared<std::promise<void>>();
            std::future<void> done = idle->get_future();
            group->submit([](kit::Device&) {}, [idle](std::exception_ptr) { idle->set_value(); });
            done.wait();
        }
        if (device) {
            if (context) {
                context->makeCurrent();
            }
            const std::shared_ptr<kit::CommandBuffer> fence = device->makeCommandQueue()->makeCommandBuffer();
            fence->commit();
            fence->waitUntilCompleted();
        }
    }
};

} // namespace

// The program the user starts: the application model first, then the Qt desktop and the main window.
int main(int argc, char** argv)
{
    const int signalDescriptor = blockTerminationSignals();
    kit::MainQueue::shared().bindToCurrentThread();
    kit::Application application(kit::makeQtDesktopBackend(argc, argv));
    kit::MainQueue::shared().setWaker([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { kit::MainQueue::shared().drain(); }, Qt::QueuedConnection);
    });

    std::shared_ptr<kit::SystemEventSource> events = kit::makeQtSystemEvents();
    velmora::AppModel::Environment environment;
    const auto headband = makeHeadband(application);
    environment.subsystems.muse = headband;
    environment.systemEvents = events;
    const std::shared_ptr<kit::DesktopSettings> desktopSettings = kit::makeQtPortalSettings();
    handRealSubsystems(application, environment, desktopSettings);
    // Return notifications through the desktop's notification service on the session bus.
    auto notifications = velmora::ReturnNotificationService::make(
        std::make_shared<kit::FreedesktopNotificationCenter>(QDBusConnection::sessionBus(),
                                                             kit::SystemUptimeClock::shared(), "Sorelle"),
        kit::SystemWallClock::shared());
    environment.subsystems.notifications = notifications;
    // Focus protection reads and hides other applications' windows through the X server (XWayland too);
    // without one it stays the inert stand-in.
    std::shared_ptr<kit::XcbWorkspace> workspace =
        kit::XcbWorkspace::connect("", kit::DesktopEntries::load(kit::DesktopEntries::standardDataFolders()));
    std::unique_ptr<QSocketNotifier> workspaceNotifier;
    velmora::FocusProtectionAssembly protection;
    if (workspace) {
        workspaceNotifier = std::make_unique<QSocketNotifier>(workspace->descriptor(), QSocketNotifier::Read);
        QObject::connect(workspaceNotifier.get(), &QSocketNotifier::activated,
                         [raw = workspace.get()] { raw->processEvents(); });
        protection = velmora::FocusProtectionAssembly::make(
            application, workspace,
            []() -> std::optional<kit::Point> {
                const QPoint at = QCursor::pos();
                return kit::Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
            },
            kit::SystemWallClock::shared());
        environment.subsystems.protection = protection.controller;
    }
    environment.startTimer = [&application](double interval, double, std::function<void()> tick) {
        application.schedule(interval, true, std::move(tick));
    };
    velmora::AppModel::prepareShared(std::move(environment));
    velmora::AppModel& model = velmora::AppModel::shared();
    // Switching the headband on starts the bridge and a scan, as the lab's enable button does.
    const kit::Subscription headbandSwitch = model.useMuse.subscribe([&headband](bool on) {
        if (on) {
            headband->scan();
        }
    });
    if (model.useMuse && headband->hasHelper()) {
        headband->scan();
    }

    // The main window, and the one quit controller that every request to end the process enters.
    std::unique_ptr<velmora::MainWindowScene> scene;
    velmora::QuitController quit({
        .saveBeforeExit = [&model](auto reply) { model.saveBeforeExit(std::move(reply)); },
        .cancelExit = [&model] { model.cancelExit(); },
        .flushTelemetry =
            [](std::function<void()> done) {
                if (velmora::DazirFrameTelemetry* telemetry = velmora::DazirFrameTelemetry::shared()) {
                    telemetry->flush();
                }
                done();
            },
        .reply =
            [&application, &events](bool terminate) {
                if (terminate) {
                    events->events(kit::SystemEvent::willTerminate);
                    application.quit(0);
                }
            },
        .presentFailure =
            [&scene] {
                if (scene) {
                    scene->bringToFront();
                    raise(scene->window());
                }
            },
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest,
                     [&quit](QSessionManager&) { quit.requestQuit(); });
    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (signalDescriptor >= 0) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalDescriptor, QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&quit, signalDescriptor] {
            signalfd_siginfo info{};
            while (::read(signalDescriptor, &info, sizeof info) == sizeof info) {
            }
            quit.requestQuit();
        });
    }

    application.setDesktopSettings(std::make_unique<SharedDesktopSettings>(desktopSettings));
    // Closing the window hides it; the program runs on until a quit request.
    application.backend().setQuitsWhenLastWindowCloses(false);
    // The about panel: one small window, made when first asked for and shown again after.
    const auto showAbout = [&application] {
        kit::Window* about = application.registry().byIdentifier("about");
        if (!about) {
            kit::WindowDescriptor descriptor;
            descriptor.identifier = "about";
            descriptor.title = velmora::L10n::text("关于Sorelle");
            descriptor.kind = kit::WindowKind::panel;
            descriptor.contentSize = {320, 150};
            descriptor.background = velmora::DazirTheme::ink();
            about = &application.makeWindow(descriptor, [] { return velmora::WorldCommands::aboutPanel(); });
            about->setCloseRequestHandler([about] {
                about->hide();
                return false;
            });
        }
        about->show();
        raise(*about);
    };
    const std::shared_ptr<const kit::WallClock> commandsWallClock(std::shared_ptr<void>(),
                                                                  &kit::SystemWallClock::shared());
    const std::shared_ptr<const kit::UptimeClock> commandsUptimeClock(std::shared_ptr<void>(),
                                                                      &kit::SystemUptimeClock::shared());
    // The planet in the tray, bound to the model for the whole run; its menu offers the same actions.
    const auto schedule = [&application](double interval, bool repeats, std::function<void()> fire) {
        return application.schedule(interval, repeats, std::move(fire));
    };
    const auto cancel = [&application](long id) { application.cancel(id); };
    const auto lowPowerMode = [] { return velmora::RenderPowerMonitor::shared().lowPowerMode; };
    const auto systemReducesMotion = [desktopSettings] { return kit::reduceMotionFrom(*desktopSettings); };
    velmora::StatusBarController::Environment trayEnvironment;
    trayEnvironment.light.uptime = [] { return kit::SystemUptimeClock::shared().uptime(); };
    trayEnvironment.light.schedule = schedule;
    trayEnvironment.light.cancel = cancel;
    trayEnvironment.light.systemReducesMotion = systemReducesMotion;
    trayEnvironment.light.lowPowerMode = lowPowerMode;
    trayEnvironment.statusItem = &application.statusItem();
    trayEnvironment.schedule = schedule;
    trayEnvironment.cancel = cancel;
    trayEnvironment.menu.wallClock = commandsWallClock;
    trayEnvironment.menu.uptimeClock = commandsUptimeClock;
    trayEnvironment.menu.systemReducesMotion = systemReducesMotion();
    trayEnvironment.menu.openCollection = [] { velmora::CollectionController::shared().isOpen = true; };
    trayEnvironment.menu.showAbout = showAbout;
    trayEnvironment.menu.requestQuit = [&quit] { quit.requestQuit(); };
    velmora::StatusBarController tray(std::move(trayEnvironment));
    velmora::MainWindowScene::Parts parts;
    parts.quit = &quit;
    parts.menuBarLight = std::make_shared<velmora::MenuBarControllerPreviewLight>(tray.light());
    parts.slots.pendingActionNotice = [](const velmora::DashboardSlotContext& context) {
        return kit::View(velmora::PendingMenuActionNotice{context.model.shared_from_this()});
    };
    parts.frameStore = std::shared_ptr<kit::Defaults>(std::shared_ptr<void>(), &model.defaults());
    scene = std::make_unique<velmora::MainWindowScene>(application, model, std::move(parts));
    // Closing the window hides it and the program runs on, reached again through the tray's planet. A
    // desktop with no tray would leave a hidden window nobody can reopen, so there closing is a saved quit.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        scene->window().setCloseRequestHandler([&quit] {
            quit.requestQuit();
            return false;
        });
    }
    model.setBringToFront([&scene] {
        scene->bringToFront();
        raise(scene->window());
    });
    notifications->onOpenApp = [&model] { model.bringToFront(); };
    // Like the model, the ocean is never released: its GPU objects and the shared set's die with the
    // process, never under a context that is already gone. Held from a static, so a leak checker sees it
    // as still reachable.
    static Ocean* const ocean = new Ocean(application, scene->window(), model, *events, desktopSettings);

    const auto revealWorld = [&scene] {
        scene->bringToFront();
        raise(scene->window());
    };

    // The menu bar: the desktop's standard menus in the application's language, with the application's
    // own commands, which follow the command state.
    const std::shared_ptr<velmora::AppModel> sharedModel = model.shared_from_this();
    velmora::WorldCommandState commandState(sharedModel);
    kit::MainMenu mainMenu;
    velmora::WorldCommands commands({.model = sharedModel,
                                     .state = &commandState,
                                     .menu = &mainMenu,
                                     .wallClock = commandsWallClock,
                                     .uptimeClock = commandsUptimeClock,
                                     .revealWorld = revealWorld,
                                     .showAbout = showAbout,
                                     .requestQuit = [&quit] { quit.requestQuit(); },
                                     .workspace = workspace.get()});
    velmora::StandardMenus::build(
        mainMenu, [&](const std::string& action) { performMenuAction(action, *scene, commands); });
    commands.install();
    tray.bind(sharedModel, true, revealWorld);
    tray.attachPlanetCard({&application.backend(), &kit::MainQueue::shared(),
                           velmora::MenuPlanetCardFeed::inputs(sharedModel, ocean->world->menu(),
                                                               systemReducesMotion, lowPowerMode),
                           velmora::MenuPlanetCardFeed::shippedTerrain()});

    // The desktop only shows the menus' keys: the main window's keys reach the commands here first.
    const kit::Subscription menuKeys =
        kit::KeyMonitor::shared().add([&scene, &commands](kit::Window& window, const kit::KeyEvent& event) {
            return window.number() == scene->window().number() && commands.handleKey(event);
        });
    const auto menuBar = kit::showQtMainMenu(mainMenu, scene->window().number());
    velmora::NativeMenuLocalization menuLocalization(
        {&mainMenu,
         [](std::function<void()> job) {
             QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
         },
         [&scene] {
             QWidget* widget = widgetOf(scene->window());
             return widget && widget->isFullScreen();
         }});
    menuLocalization.install();
    const kit::Subscription relabel = velmora::AppLocalization::shared().objectWillChange.subscribe(
        [&menuLocalization] { menuLocalization.scheduleRefresh(); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged,
                     [&menuLocalization](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             menuLocalization.scheduleRefresh();
                         }
                     });
    const int code = application.run();
    headband->releaseBridge(); // a hung bridge is stopped on its schedule, never left holding the headband
    ocean->stop();
    return code;
}
