// Qt's "emit"/"signals" macros would rewrite our own members of those names.
#define QT_NO_KEYWORDS
#include "kit/desktop/Application.hpp"
#include "kit/desktop/SoundTheme.hpp"
#include "kit/desktop/SystemEventSource.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/shell/MainWindowScene.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/world/DazirFrameTelemetry.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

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
    environment.systemEvents = events;
    environment.subsystems.sound = kit::SoundTheme::desktop();
    environment.startTimer = [&application](double interval, double, std::function<void()> tick) {
        application.schedule(interval, true, std::move(tick));
    };
    velmora::AppModel::prepareShared(std::move(environment));
    velmora::AppModel& model = velmora::AppModel::shared();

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

    application.setDesktopSettings(kit::makeQtPortalSettings());
    // Closing the window hides it; the program runs on until a quit request.
    application.backend().setQuitsWhenLastWindowCloses(false);
    velmora::MainWindowScene::Parts parts;
    parts.quit = &quit;
    parts.frameStore = std::shared_ptr<kit::Defaults>(std::shared_ptr<void>(), &model.defaults());
    scene = std::make_unique<velmora::MainWindowScene>(application, model, std::move(parts));
    return application.run();
}
