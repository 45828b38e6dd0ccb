// Qt's "emit"/"signals" macros would rewrite our own members of those names.
#define QT_NO_KEYWORDS
#include "DesktopServices.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/DesktopEntries.hpp"
#include "kit/desktop/SoundTheme.hpp"
#include "kit/desktop/qt/DBusFileManager.hpp"
#include "kit/desktop/qt/DBusPowerStatus.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"
#include "kit/desktop/qt/QtUnderlayInput.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit/desktop/xcb/XcbWorkspace.hpp"
#include "kit/foundation/curl/CurlHttpClient.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/notify/qt/FreedesktopNotificationCenter.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QSocketNotifier>

// Call it only once the application object exists: the notifier takes that object as parent, which
// is also what deletes it, since no pointer to it is kept here.
void onReadable(int descriptor, std::function<void()> handle)
{
    // The notifier goes on firing while unread data waits, so a handler has to drain the
    // descriptor, and the descriptor has to stay open as long as the notifier watches it.
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, std::move(handle));
}

// Some members are filled by calls made right here, others hold callables that do their work when
// the program invokes them. The X server descriptor is hooked into the event loop on the way, so
// the Qt application must already be up.
velmora::SorelleServices desktopServices(kit::Application& application)
{
    using kit::QtWindowCommands::postLater;
    velmora::SorelleServices s;
    // Only the address is kept: `application` has to outlive the returned services and their
    // copies.
    s.application = &application;
    s.systemEvents = kit::makeQtSystemEvents();
    s.desktopSettings = kit::makeQtPortalSettings();
    // Return notifications through the desktop's notification service on the session bus.
    s.notifications = std::make_shared<kit::FreedesktopNotificationCenter>(
        QDBusConnection::sessionBus(), kit::SystemUptimeClock::shared(), "Sorelle");
    // Focus protection reads and hides other applications' windows through the X server (XWayland too);
    // without one it stays the inert stand-in.
    std::shared_ptr<kit::XcbWorkspace> workspace =
        kit::XcbWorkspace::connect("", kit::DesktopEntries::load(kit::DesktopEntries::standardDataFolders()));
    if (workspace) {
        // The handler captures a bare pointer and so holds no share of the workspace; the
        // services' own share must keep it alive while the loop can still deliver this event.
        onReadable(workspace->descriptor(), [raw = workspace.get()] { raw->processEvents(); });
    }
    s.workspace = workspace;
    // Asked afresh at each call; whole coordinates are widened, so a pointer at (640, 360) comes
    // back as 640.0 and 360.0.
    s.pointerLocation = []() -> std::optional<kit::Point> {
        const QPoint at = QCursor::pos();
        return kit::Point{static_cast<double>(at.x()), static_cast<double>(at.y())};
    };
    s.sound = kit::SoundTheme::desktop();
    s.audioEngines = velmora::defaultAudioEngineFactory();
    s.revealFile = kit::revealInFileManager;
    s.relayHttp = std::make_shared<kit::CurlHttpClient>();
    // Called here and its result stored, unlike the window functions below, which are stored
    // uncalled.
    s.trayAvailable = kit::QtWindowCommands::trayAvailable();
    s.raiseWindow = kit::QtWindowCommands::raise;
    s.windowAction = kit::QtWindowCommands::perform;
    s.isFullScreen = kit::QtWindowCommands::isFullScreen;
    s.applicationActive = kit::QtWindowCommands::applicationActive;
    s.postLater = postLater;
    s.showMainMenu = [](kit::MainMenu& menu, int window) -> std::shared_ptr<void> {
        return kit::showQtMainMenu(menu, window);
    };
    // Wrapped in a lambda so that assembling the services creates no GPU context.
    s.gpu = [] { return kit::GpuShareGroup::headless(); };
    s.powerStatus = [] { return kit::makeDBusPowerStatus(); };
    s.underlayPresenter = [](kit::Window& window, std::shared_ptr<kit::GpuContext> context) {
        return kit::makeQtUnderlayPresenter(window, std::move(context));
    };
    s.underlayInput = [](kit::Window& window, kit::UnderlayInput& input) {
        return kit::installQtUnderlayInput(window, input);
    };
    s.updateRequests = [](kit::Window& window, std::function<void()> onUpdate) {
        kit::QtUpdateRequests made = kit::installQtUpdateRequests(window, std::move(onUpdate));
        // Filled by position, the request first and the handle second: the order must follow the
        // fields of `UpdateRequests`.
        return velmora::SorelleServices::UpdateRequests{made.request, made.handle};
    };
    s.backingScale = [](const kit::Window& window) { return kit::qtBackingScale(window); };
    return s;
}
