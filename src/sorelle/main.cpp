// Qt's "emit"/"signals" macros would rewrite our own members of those names.
#define QT_NO_KEYWORDS
#include "DesktopServices.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/program/SorelleProgram.hpp"

#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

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

// The program the user starts: the real desktop's services, the program assembled from them, the loop.
int main(int argc, char** argv)
{
    const int signalDescriptor = blockTerminationSignals();
    kit::MainQueue::shared().bindToCurrentThread();
    kit::Application application(kit::makeQtDesktopBackend(argc, argv));
    kit::MainQueue::shared().setWaker(
        [] { kit::QtWindowCommands::postLater([] { kit::MainQueue::shared().drain(); }); });
    // Closing the window hides it; the program runs on until a quit request.
    application.backend().setQuitsWhenLastWindowCloses(false);

    // Never released: the model and the ocean's GPU objects die with the process, never under a context
    // that is already gone. Held from a static, so a leak checker sees it as still reachable.
    static velmora::SorelleProgram* const program = new velmora::SorelleProgram(desktopServices(application));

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
    return code;
}
