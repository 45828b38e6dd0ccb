#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"
#include "velmora/program/ProgramMemory.hpp"
#include "velmora/program/SorelleProgram.hpp"
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/desktop/services/DesktopEntries.hpp"
#include "kit/desktop/services/SoundTheme.hpp"
#include "kit/desktop/qt/DBusFileManager.hpp"
#include "kit/desktop/qt/DBusPowerStatus.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "kit/desktop/qt/QtResponsiveness.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"
#include "kit/desktop/qt/QtUnderlayInput.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/xcb/XcbWorkspace.hpp"
#include "kit/foundation/curl/CurlHttpClient.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/notify/qt/FreedesktopNotificationCenter.hpp"
#include "kit/ui/qt/QtFontWarmUp.hpp"

#include <cstdlib>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <unistd.h>

// Calls `handle` on the main thread each time `descriptor` is readable.
static void onReadable(int descriptor, std::function<void()> handle)
{
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, std::move(handle));
}

// The real desktop's services: the Qt windows, the D-Bus services, the X server's other windows, the
// sound output, the GPU and libcurl for the keepsake relay.
static velmora::SorelleServices desktopServices(kit::Application& application,
                                                const kit::Environment& environment)
{
    using kit::QtWindowCommands::postLater;
    velmora::SorelleServices s;
    s.application = &application;
    s.environment = environment;
    // And the one place it decides which instance runs.
    s.instance = tessavin::VelmoraInstance::running(s.environment);
    s.systemEvents = kit::makeQtSystemEvents();
    s.desktopSettings = kit::makeQtPortalSettings();
    // Return notifications through the desktop's notification service on the session bus.
    s.notifications = std::make_shared<kit::FreedesktopNotificationCenter>(
        QDBusConnection::sessionBus(), kit::SystemUptimeClock::shared(), "Sorelle",
        QString::fromUtf8(velmora::AppIdentity::bundleIdentifier()));
    // Focus protection reads and hides other applications' windows through the X server (XWayland too);
    // without one it stays the inert stand-in.
    std::shared_ptr<kit::XcbWorkspace> workspace = kit::XcbWorkspace::connect(
        "", kit::DesktopEntries::load(kit::DesktopEntries::standardDataFolders(environment)));
    if (workspace) {
        onReadable(workspace->descriptor(), [raw = workspace.get()] { raw->processEvents(); });
    }
    s.workspace = workspace;
    s.pointerLocation = []() -> std::optional<kit::Point> {
        const QPoint at = QCursor::pos();
        return kit::Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
    };
    s.sound = kit::SoundTheme::desktop();
    s.audioEngines = velmora::defaultAudioEngineFactory();
    s.revealFile = kit::revealInFileManager;
    s.relayHttp = std::make_shared<kit::CurlHttpClient>();
    s.raiseWindow = kit::QtWindowCommands::raise;
    s.windowAction = kit::QtWindowCommands::perform;
    s.isFullScreen = kit::QtWindowCommands::isFullScreen;
    s.applicationActive = kit::QtWindowCommands::applicationActive;
    s.postLater = postLater;
    s.showMainMenu = [](kit::MainMenu& menu, int window) -> std::shared_ptr<void> {
        return kit::showQtMainMenu(menu, window);
    };
    s.gpu = [] { return kit::GpuShareGroup::headless(); };
    s.powerStatus = [] { return kit::makeDBusPowerStatus(); };
    s.underlayPresenter = [](kit::Window& window) { return kit::makeQtUnderlayPresenter(window); };
    s.underlayInput = [](kit::Window& window, kit::UnderlayInput& input) {
        return kit::installQtUnderlayInput(window, input);
    };
    s.updateRequests = [](kit::Window& window, std::function<void()> onUpdate) {
        kit::QtUpdateRequests made = kit::installQtUpdateRequests(window, std::move(onUpdate));
        return velmora::SorelleServices::UpdateRequests{made.request, made.handle};
    };
    s.backingScale = [](const kit::Window& window) { return kit::qtBackingScale(window); };
    return s;
}

// The termination signals are read from a descriptor in the run loop, never in a handler, so the final
// save runs on the main thread like any other work. Blocked before any thread starts, so every thread
// inherits the mask and none of them takes the signal.
static int blockTerminationSignals()
{
    sigset_t terminationSignals;
    sigemptyset(&terminationSignals);
    sigaddset(&terminationSignals, SIGTERM);
    sigaddset(&terminationSignals, SIGINT);
    sigaddset(&terminationSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &terminationSignals, nullptr);
    return signalfd(-1, &terminationSignals, SFD_NONBLOCK | SFD_CLOEXEC);
}

// The folder the program's resources come from, said in the log; without one the program cannot show its
// world or its texts, and says so rather than opening an empty window.
static bool findResources(const kit::Environment& environment)
{
    const kit::Log log(std::string(velmora::AppIdentity::bundleIdentifier()), "resources");
    const auto found = kit::Resources::locate(environment, kit::Resources::executableFolder());
    if (!found) {
        log.fault("no resource folder: looked beside the program, in ../share/sorelle and in each "
                  "$XDG_DATA_DIRS/sorelle; reinstall Sorelle");
        std::fprintf(stderr, "sorelle: cannot find its resources (Localizable.json) beside the program, in "
                             "../share/sorelle or in $XDG_DATA_DIRS/sorelle; reinstall Sorelle\n");
        return false;
    }
    log.notice("resources from " + found->folder.string());
    return true;
}

// The window's and the taskbar's icon: the planet mark the icon theme holds too, drawn by the same code.
static QIcon applicationIcon()
{
    QIcon icon;
    for (const int pixels : velmora::MenuBarPlanetDrawing::windowIconSizes) {
        const auto image = velmora::MenuBarPlanetDrawing::iconImage(
            pixels, velmora::MenuBarPlanetDrawing::applicationIconLook);
        if (image) {
            const QImage shared(reinterpret_cast<const uchar*>(image->data()), image->pixelWidth(),
                                image->pixelHeight(), image->pixelWidth() * 4,
                                QImage::Format_ARGB32_Premultiplied);
            icon.addPixmap(QPixmap::fromImage(shared.copy()));
        }
    }
    return icon;
}

// The program the user starts: the real desktop's services, the program assembled from them, the loop.
int main(int argc, char** argv)
{
    // Before any thread: the software rasteriser's threads, the render thread and the workers would each
    // take an allocator arena of their own (tens of megabytes apiece that stay); they share one, and big
    // buffers are mapped on their own so a freed one leaves the process.
    velmora::ProgramMemory::setUp();
    // The one place the program reads the process environment; every part takes it from here.
    const kit::Environment environment = kit::Environment::process();
    kit::Resources::useEnvironment(environment);
    if (!findResources(environment)) {
        return 1;
    }
    const int signalDescriptor = blockTerminationSignals();
    kit::MainQueue::shared().bindToCurrentThread();
    kit::Application application(kit::makeQtDesktopBackend(argc, argv));
    // The developer's measure of how promptly the main thread answers, when the environment asks for it.
    if (environment.nonEmpty("VELMORA_RESPONSIVENESS_LOG")) {
        kit::qt::startResponsivenessProbe();
    }
    // The fonts' first use goes on beside the program's assembly, so the window's first paint finds them
    // ready; over before the application object goes.
    kit::qt::QtFontWarmUp fontWarmUp;
    // The desktop entry's name: window managers, docks and portals find the application's entry by it.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(velmora::AppIdentity::bundleIdentifier()));
    QGuiApplication::setWindowIcon(applicationIcon());
    kit::MainQueue::shared().setWaker(
        [] { kit::QtWindowCommands::postLater([] { kit::MainQueue::shared().drain(); }); });
    // Closing the window hides it; the program runs on until a quit request.
    application.backend().setQuitsWhenLastWindowCloses(false);

    // Never released: the model and the ocean's GPU objects die with the process, never under a context
    // that is already gone. Held from a static, so a leak checker sees it as still reachable.
    static velmora::SorelleProgram* const program =
        new velmora::SorelleProgram(desktopServices(application, environment));
    // The planet card's own objects of the world are read and checked (the whole world mesh hashed) beside
    // the start's other work, so they are ready when the first frame asks and no frame waits for them.
    velmora::MenuPlanetLegacyObjects::startLoading();
    // The main thread's own faces, before its loop turns: the window's first layout then opens none.
    fontWarmUp.useHere();

    QObject::connect(qApp, &QGuiApplication::commitDataRequest,
                     [](QSessionManager&) { program->requestQuit(); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            program->becameActive();
        }
    });
    if (signalDescriptor >= 0) {
        onReadable(signalDescriptor, [signalDescriptor] {
            signalfd_siginfo info{};
            while (::read(signalDescriptor, &info, sizeof info) == sizeof info) {
            }
            program->requestQuit();
        });
    }
    const int code = application.run();
    program->stop();
    // GPU work past its bound at the stop goes on in the driver's threads, over objects the teardown would
    // free under them: the process ends without that teardown (the record was saved before the loop ended,
    // and the writer lock's file is emptied on this way out too).
    if (program->leftGpuWork()) {
        std::quick_exit(code);
    }
    return code;
}
