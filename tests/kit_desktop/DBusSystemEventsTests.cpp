// The D-Bus system-events source against a private bus daemon that plays both buses, with fake logind
// and screen-saver services (logind's Inhibit hands out one end of a pipe, so the test sees when the
// sleep delay is let go).
#include "kit/desktop/qt/DBusSystemEvents.hpp"
#include "kit/desktop/qt/QtSystemEvents.hpp"
#include "helpers/PrivateBusDaemon.hpp"
#include "helpers/QtEventWait.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QThread>

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

// The fake's GetSessionByPID answers with this path, and the Lock and PropertiesChanged signals
// are sent from it, so they come from the very session the source was told is its own.
constexpr const char* sessionPath = "/org/freedesktop/login1/session/c1";

// Lives on the service thread once the test has moved it there, so its slots run beside the test's
// main thread. The class info fixes the interface name the slots are exported under; without it Qt
// would make one up from the class name.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

  public:
    std::mutex mutex;
    // Entries stand in the order of the grants: 0 is the delay taken at start, 1 the one taken
    // after the wake. A refused call adds none.
    std::vector<int> readEnds; ///< one per Inhibit call, kept by the test

  public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(QString::fromLatin1(sessionPath)); }
    QDBusUnixFileDescriptor Inhibit(const QString&, const QString&, const QString&, const QString& mode)
    {
        if (mode != QLatin1String("delay")) {
            return {};
        }
        int ends[2];
        if (::pipe(ends) != 0) {
            return {};
        }
        // The original write end has to be closed below: left open in this process, it would keep
        // the pipe alive and the read end would never reach its end.
        QDBusUnixFileDescriptor handed(ends[1]); // keeps its own duplicate
        ::close(ends[1]);
        std::lock_guard lock(mutex);
        readEnds.push_back(ends[0]);
        return handed;
    }
};

using BusDaemon = sorelle_test::PrivateBusDaemon;

using sorelle_test::processUntil;

// A pipe reads as ended only when every copy of its write end is closed. Polling with a zero
// timeout keeps the read from blocking while one is still open. A hang-up makes poll return 1 even
// though only POLLIN was asked for, and the read then gives 0. For -1, poll skips the entry and
// the answer is false.
bool closedByPeer(int readEnd)
{
    pollfd entry{readEnd, POLLIN, 0};
    if (::poll(&entry, 1, 0) != 1) {
        return false;
    }
    char byte;
    return ::read(readEnd, &byte, 1) == 0;
}

// Only sends and does not wait for delivery, so callers go on to process events until the effect
// shows.
void sendSignal(QDBusConnection& bus, const char* path, const char* interface, const char* name,
                const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(
        QString::fromLatin1(path), QString::fromLatin1(interface), QString::fromLatin1(name));
    message.setArguments(arguments);
    bus.send(message);
}

TEST(DBusSystemEvents, SleepLockAndSwitchArriveAndTheSleepDelayLastsUntilTheSaveIsDone)
{
    std::unique_ptr<QCoreApplication> application;
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, which is
        // longer than this block, hence the statics.
        static int argc = 1;
        static char name[] = "kit_desktop_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    BusDaemon daemon;
    if (daemon.address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    {
        // The inner block drops the connection handles before the daemon goes away.
        QDBusConnection services = QDBusConnection::connectToBus(daemon.address(), "fake-services");
        ASSERT_TRUE(services.isConnected());
        // The services answer on their own thread, since the source's set-up calls block the main one.
        QThread serviceThread;
        serviceThread.start();
        FakeLogin1 login1;
        login1.moveToThread(&serviceThread);
        ASSERT_TRUE(
            services.registerObject("/org/freedesktop/login1", &login1, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(services.registerService("org.freedesktop.ScreenSaver"));

        // Connections are kept by name, and a repeated name would return the existing one, so each
        // role has its own.
        QDBusConnection systemBus = QDBusConnection::connectToBus(daemon.address(), "system");
        QDBusConnection sessionBus = QDBusConnection::connectToBus(daemon.address(), "session");
        auto source = kit::makeQtSystemEvents(systemBus, sessionBus);
        auto* dbus = dynamic_cast<kit::DBusSystemEvents*>(source.get());
        ASSERT_NE(dbus, nullptr);
        std::vector<kit::SystemEvent> seen;
        auto subscription =
            source->events.subscribe([&](const kit::SystemEvent& event) { seen.push_back(event); });

        // Gives -1 until grant i exists, and takes the lock because Inhibit appends on the service
        // thread.
        auto readEnd = [&](std::size_t i) {
            std::lock_guard lock(login1.mutex);
            return i < login1.readEnds.size() ? login1.readEnds[i] : -1;
        };
        ASSERT_GE(readEnd(0), 0) << "the delay inhibitor is taken at start";
        EXPECT_TRUE(dbus->holdsSleepDelay());

        sendSignal(services, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                   {true});
        ASSERT_TRUE(processUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen.back(), kit::SystemEvent::willSleep);
        // Gives a release that comes too early time to show before the pipe is checked.
        QThread::msleep(50);
        EXPECT_FALSE(closedByPeer(readEnd(0))) << "held while the save is still under way";
        source->sleepPreparationFinished();
        EXPECT_TRUE(processUntil([&] { return closedByPeer(readEnd(0)); }));
        EXPECT_FALSE(dbus->holdsSleepDelay());

        sendSignal(services, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                   {false});
        // The exact count, here and in the steps after, also catches an event reported twice: the
        // wait would then fail.
        ASSERT_TRUE(processUntil([&] { return seen.size() == 2; }));
        EXPECT_EQ(seen.back(), kit::SystemEvent::didWake);
        EXPECT_GE(readEnd(1), 0) << "taken again after the wake";
        EXPECT_TRUE(dbus->holdsSleepDelay());

        sendSignal(services, sessionPath, "org.freedesktop.login1.Session", "Lock", {});
        ASSERT_TRUE(processUntil([&] { return seen.size() == 3; }));
        EXPECT_EQ(seen.back(), kit::SystemEvent::screenLocked);

        // PropertiesChanged carries the interface name, the changed values and the names of
        // invalidated properties; Active turning false is the switch away from this session.
        QVariantMap switched{{"Active", false}};
        sendSignal(services, sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                   {QString("org.freedesktop.login1.Session"), switched, QStringList()});
        ASSERT_TRUE(processUntil([&] { return seen.size() == 4; }));
        EXPECT_EQ(seen.back(), kit::SystemEvent::sessionDidResign);

        sendSignal(services, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                   {false});
        ASSERT_TRUE(processUntil([&] { return seen.size() == 5; }));
        EXPECT_EQ(seen.back(), kit::SystemEvent::screenUnlocked);

        // The source goes while the services can still answer. Once wait returns, no slot can run
        // any more, so the read ends are closed without the lock.
        subscription.reset();
        source.reset();
        serviceThread.quit();
        serviceThread.wait();
        login1.moveToThread(QThread::currentThread());
        for (int end : login1.readEnds) {
            ::close(end);
        }
        QDBusConnection::disconnectFromBus("fake-services");
        QDBusConnection::disconnectFromBus("system");
        QDBusConnection::disconnectFromBus("session");
    }
}

// A failed connection yields an unconnected handle, not an exception. The source must still be
// built on two of these, hold no delay, and accept the end of a save that never began.
TEST(DBusSystemEvents, WithoutAnyServiceNothingArrives)
{
    auto source = kit::makeQtSystemEvents(
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nowhere"),
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "nowhere2"));
    auto* dbus = dynamic_cast<kit::DBusSystemEvents*>(source.get());
    ASSERT_NE(dbus, nullptr);
    EXPECT_FALSE(dbus->holdsSleepDelay());
    source->sleepPreparationFinished(); // nothing held: nothing to release
    QDBusConnection::disconnectFromBus("nowhere");
    QDBusConnection::disconnectFromBus("nowhere2");
}

} // namespace

#include "DBusSystemEventsTests.moc"
