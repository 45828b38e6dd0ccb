/*
 * Turns signals from logind and the screen saver into events() calls and holds back sleep until
 * the program is ready. The delay is a file descriptor kept in inhibitor_: taken at construction,
 * closed by sleepPreparationFinished() and taken again on waking. A sleep therefore runs from
 * prepareForSleep(true) through willSleep to sleepPreparationFinished(), and
 * prepareForSleep(false) then leads to didWake. Locking is heard from several signals at once, so
 * listeners must expect the same lock event more than once.
 */
#include "kit/desktop/qt/DBusSystemEvents.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"

#include "kit/foundation/Log.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <unistd.h>

namespace kit {
namespace {

const Log& log()
{
    static const Log instance("kit.desktop", "system-events");
    return instance;
}

constexpr const char* logindService = "org.freedesktop.login1";
constexpr const char* logindPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* sessionPropertiesInterface = "org.freedesktop.DBus.Properties";

struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};
constexpr ScreenSaver screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

DBusSystemEvents::DBusSystemEvents(QDBusConnection systemBus, QDBusConnection sessionBus)
    : system_(std::move(systemBus)), session_(std::move(sessionBus))
{
    bool listening = false;
    if (system_.isConnected()) {
        // Only this subscription counts towards listening, because the notice below is about sleep
        // and not about locking.
        listening |= system_.connect(logindService, logindPath, managerInterface, "PrepareForSleep", this,
                                     SLOT(prepareForSleep(bool)));
        const QString path = sessionPath();
        if (!path.isEmpty()) {
            system_.connect(logindService, path, sessionInterface, "Lock", this, SLOT(sessionLocked()));
            system_.connect(logindService, path, sessionInterface, "Unlock", this, SLOT(sessionUnlocked()));
            system_.connect(logindService, path, sessionPropertiesInterface, "PropertiesChanged", this,
                            SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        }
        // Comes after the subscription to PrepareForSleep, so that a sleep held up by the delay
        // can also be heard of.
        takeSleepDelay();
    }
    if (session_.isConnected()) {
        for (const auto& saver : screenSavers) {
            session_.connect(saver.service, saver.path, saver.interface, "ActiveChanged", this,
                             SLOT(screenSaverActiveChanged(bool)));
        }
    }
    if (!listening || inhibitor_ < 0) {
        log().notice("no logind on the system bus: sleep is not followed and cannot be delayed");
    }
}

DBusSystemEvents::~DBusSystemEvents()
{
    // Without this the descriptor would stay open, and the delay with it, until the process ends.
    releaseSleepDelay();
}

QString DBusSystemEvents::sessionPath()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, managerInterface, "GetSessionByPID");
    call << static_cast<quint32>(::getpid());
    // Waits up to two seconds; an error or a timeout leads to the fallback path below.
    QDBusReply<QDBusObjectPath> reply = system_.call(call, QDBus::Block, 2000);
    if (reply.isValid()) {
        return reply.value().path();
    }
    // A process outside any session (started by a service manager) follows the user's display session.
    return QStringLiteral("/org/freedesktop/login1/session/auto");
}

void DBusSystemEvents::takeSleepDelay()
{
    // At most one delay is held. Overwriting a held descriptor would leave it open with nothing
    // left to close it, and logind would go on waiting for it at each sleep. This matters on
    // waking when sleepPreparationFinished() was not called before the sleep.
    if (inhibitor_ >= 0) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(logindService, logindPath, managerInterface, "Inhibit");
    // The arguments are what to inhibit, who asks, why, and the mode. The "delay" mode only
    // postpones sleep, up to logind's own time limit, where "block" would prevent it.
    call << QStringLiteral("sleep") << QStringLiteral("Sorelle") << QStringLiteral("saving the record")
         << QStringLiteral("delay");
    QDBusReply<QDBusUnixFileDescriptor> reply = system_.call(call, QDBus::Block, 2000);
    if (reply.isValid() && reply.value().isValid()) {
        // The reply closes its own descriptor when it is destroyed, which would end the delay at
        // once, so a duplicate is kept. If dup() fails, the -1 it returns means no delay is held.
        inhibitor_ = ::dup(reply.value().fileDescriptor());
    }
}

void DBusSystemEvents::releaseSleepDelay()
{
    if (inhibitor_ >= 0) {
        ::close(inhibitor_);
        // Marks the delay as gone, so a second release does nothing and takeSleepDelay() can ask
        // for a new one.
        inhibitor_ = -1;
    }
}

void DBusSystemEvents::sleepPreparationFinished()
{
    releaseSleepDelay();
}

void DBusSystemEvents::prepareForSleep(bool start)
{
    // The delay is still held after this returns, so listeners may finish their work later;
    // sleepPreparationFinished() is what lets the sleep go on.
    if (start) {
        events(SystemEvent::willSleep);
        return;
    }
    // Renewed before the listeners hear of the wake, so a sleep that follows quickly is delayed
    // too.
    takeSleepDelay();
    events(SystemEvent::didWake);
}

void DBusSystemEvents::sessionLocked()
{
    events(SystemEvent::screenLocked);
}

void DBusSystemEvents::sessionUnlocked()
{
    events(SystemEvent::screenUnlocked);
}

void DBusSystemEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                const QStringList&)
{
    // The signal is shared by all interfaces on the session's object path; only the session's own
    // properties matter here.
    if (interface != QLatin1String(sessionInterface)) {
        return;
    }
    if (auto active = changed.find(QStringLiteral("Active")); active != changed.end()) {
        const bool nowActive = active->toBool();
        // Only a real switch is passed on. The flag starts as true, so a first report of true is
        // silent and a first false gives sessionDidResign.
        if (nowActive != sessionActive_) {
            sessionActive_ = nowActive;
            events(nowActive ? SystemEvent::sessionDidBecome : SystemEvent::sessionDidResign);
        }
    }
    // No earlier value is kept for this one, so each report becomes an event.
    if (auto locked = changed.find(QStringLiteral("LockedHint")); locked != changed.end()) {
        events(locked->toBool() ? SystemEvent::screenLocked : SystemEvent::screenUnlocked);
    }
}

void DBusSystemEvents::screenSaverActiveChanged(bool active)
{
    events(active ? SystemEvent::screenLocked : SystemEvent::screenUnlocked);
}

std::shared_ptr<SystemEventSource> makeQtSystemEvents(const QDBusConnection& systemBus,
                                                      const QDBusConnection& sessionBus)
{
    return std::make_shared<DBusSystemEvents>(systemBus, sessionBus);
}

std::shared_ptr<SystemEventSource> makeQtSystemEvents()
{
    return makeQtSystemEvents(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

} // namespace kit
