// The power status reader against a private bus daemon that plays both buses, with fake UPower,
// power-profiles-daemon and Mutter services answering on their own thread.
#include "kit/desktop/qt/DBusPowerStatus.hpp"
#include "helpers/PrivateBusDaemon.hpp"
#include "helpers/QtEventWait.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the power status reader against fake services on a private bus. The fakes live on a worker
// thread and are exported through one connection, while the reader uses two others to the same
// daemon, one as system bus and one as session bus. Starting values come from the fakes, and later
// changes arrive as hand-built signals that leave the fakes' own values as they were. The second
// test has no services, or no bus, and expects defaults. Services must be registered before the
// reader is built, because its answers are checked straight after construction.
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)

  public:
    // Atomic because the test thread sets it while the getter runs on the service thread.
    std::atomic<bool> battery{false};
    bool onBattery() const { return battery; }
};

// Reports the profile that the reader must turn into low power mode. The value is fixed, so the
// later switch to "balanced" reaches the reader through the signal alone.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)

  public:
    QString activeProfile() const { return QStringLiteral("power-saver"); }
};

class FakeDisplayConfig : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.DisplayConfig")
    Q_PROPERTY(int PowerSaveMode READ powerSaveMode)

  public:
    // Zero must read as displays awake; the test later announces 3 and expects them asleep.
    int powerSaveMode() const { return 0; }
};

class FakeIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

  public Q_SLOTS:
    // The reader gives seconds, so 290'000 milliseconds must come out as 290.0.
    qulonglong GetIdletime() { return 290'000; }
};

// Both tests call this, and an application that already exists is kept. The argument storage is
// static because Qt refers to argc and argv for as long as the application lives.
void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "kit_desktop_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives for the test program
    }
}

using sorelle_test::processUntil;

// Announces new values without touching the fake object. Callers pass the connection that owns the
// service names, so the signal comes from the same sender as the service itself.
void sendPropertyChange(QDBusConnection& bus, const char* path, const char* interface,
                        const QVariantMap& values)
{
    QDBusMessage message = QDBusMessage::createSignal(QString::fromLatin1(path),
                                                      "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The argument order is fixed by the signal: interface name, changed values, then the names of
    // invalidated properties, none here.
    message.setArguments({QString::fromLatin1(interface), values, QStringList()});
    bus.send(message);
}

TEST(DBusPowerStatus, ReadsTheServicesAtStartAndFollowsTheirChanges)
{
    ensureApplication();
    sorelle_test::PrivateBusDaemon daemon;
    if (daemon.address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    {
        QDBusConnection services = QDBusConnection::connectToBus(daemon.address(), "power-services");
        ASSERT_TRUE(services.isConnected());
        QThread serviceThread;
        serviceThread.start();
        FakeUPower upower;
        FakePowerProfiles profiles;
        FakeDisplayConfig display;
        FakeIdleMonitor idle;
        for (QObject* object : std::initializer_list<QObject*>{&upower, &profiles, &display, &idle}) {
            // Qt delivers D-Bus calls on the thread an object belongs to. With the fakes on their
            // own thread, they can answer even while the test thread is blocked waiting for a
            // reply.
            object->moveToThread(&serviceThread);
        }
        // The fakes mark nothing as scriptable, so their properties and slots have to be exported
        // with the "All" flags.
        const auto exported = QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots;
        ASSERT_TRUE(services.registerObject("/org/freedesktop/UPower", &upower, exported));
        ASSERT_TRUE(services.registerObject("/net/hadess/PowerProfiles", &profiles, exported));
        ASSERT_TRUE(services.registerObject("/org/gnome/Mutter/DisplayConfig", &display, exported));
        ASSERT_TRUE(services.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &idle, exported));
        for (const char* name : {"org.freedesktop.UPower", "net.hadess.PowerProfiles",
                                 "org.gnome.Mutter.DisplayConfig", "org.gnome.Mutter.IdleMonitor"}) {
            // The names are claimed after the objects are registered, so a client that sees a name
            // also finds its object.
            ASSERT_TRUE(services.registerService(QString::fromLatin1(name)));
        }

        // Set before the reader exists and opposite to its default of false, so a true answer
        // proves that the property was read.
        upower.battery = true;
        // Qt keys connections by name, so the two names give separate connections although both
        // reach the same daemon.
        QDBusConnection systemBus = QDBusConnection::connectToBus(daemon.address(), "power-system");
        QDBusConnection sessionBus = QDBusConnection::connectToBus(daemon.address(), "power-session");
        {
            kit::DBusPowerStatus status(systemBus, sessionBus);
            EXPECT_TRUE(status.onBattery());
            EXPECT_TRUE(status.lowPowerMode()) << "power-saver under the old bus name";
            EXPECT_FALSE(status.displaysAsleep());
            ASSERT_TRUE(status.idleSeconds().has_value());
            EXPECT_DOUBLE_EQ(*status.idleSeconds(), 290.0);

            // Counting starts after construction, so the totals below cover just the signals sent
            // from here on.
            int announced = 0;
            auto subscription = status.changed.subscribe([&] { ++announced; });
            // The fake still holds true for OnBattery, so the false expected below has to come
            // from the signal's own values.
            sendPropertyChange(services, "/org/freedesktop/UPower", "org.freedesktop.UPower",
                               {{"OnBattery", false}});
            // Delivery needs the event loop, so the wait keeps processing events until the count
            // moves.
            ASSERT_TRUE(processUntil([&] { return announced == 1; }));
            EXPECT_FALSE(status.onBattery()) << "plugged in";
            sendPropertyChange(services, "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
                               {{"ActiveProfile", QStringLiteral("balanced")}});
            ASSERT_TRUE(processUntil([&] { return announced == 2; }));
            EXPECT_FALSE(status.lowPowerMode());
            sendPropertyChange(services, "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig",
                               {{"PowerSaveMode", 3}});
            ASSERT_TRUE(processUntil([&] { return announced == 3; }));
            EXPECT_TRUE(status.displaysAsleep());
            // An unrelated property of the same service announces nothing.
            sendPropertyChange(services, "/org/freedesktop/UPower", "org.freedesktop.UPower",
                               {{"LidIsClosed", true}});
            // A missing announcement gives no condition to wait for, so events are processed for a
            // fixed second before the count is compared.
            sorelle_test::processFor(1000);
            EXPECT_EQ(announced, 3);
        }
        serviceThread.quit();
        // The thread must have ended before its QThread object is destroyed, as Qt aborts the
        // program otherwise.
        serviceThread.wait();
        for (QObject* object : std::initializer_list<QObject*>{&upower, &profiles, &display, &idle}) {
            object->moveToThread(QThread::currentThread());
        }
        // Qt keeps a named connection open until it is disconnected by name. The reader's block
        // has closed by now, so nothing of it still uses them.
        QDBusConnection::disconnectFromBus("power-services");
        QDBusConnection::disconnectFromBus("power-system");
        QDBusConnection::disconnectFromBus("power-session");
    }
}

TEST(DBusPowerStatus, WithoutServicesEveryAnswerIsTheDefault)
{
    ensureApplication();
    sorelle_test::PrivateBusDaemon daemon;
    if (daemon.address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    // The daemon is running but nobody has claimed a service name on it, so the connections work
    // and the reader's questions find no one to answer.
    QDBusConnection systemBus = QDBusConnection::connectToBus(daemon.address(), "empty-system");
    QDBusConnection sessionBus = QDBusConnection::connectToBus(daemon.address(), "empty-session");
    {
        kit::DBusPowerStatus status(systemBus, sessionBus);
        EXPECT_FALSE(status.onBattery());
        EXPECT_FALSE(status.lowPowerMode());
        EXPECT_FALSE(status.displaysAsleep());
        // Unknown idle time is an empty optional, which keeps it apart from zero seconds, meaning
        // a user active just now.
        EXPECT_FALSE(status.idleSeconds().has_value());
    }
    QDBusConnection::disconnectFromBus("empty-system");
    QDBusConnection::disconnectFromBus("empty-session");
    // No bus at all behaves the same.
    kit::DBusPowerStatus unreachable(
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "gone"),
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent/bus"), "gone2"));
    // The socket path does not exist, so both connections fail to open, and the reader must still
    // construct and answer.
    EXPECT_FALSE(unreachable.onBattery());
    EXPECT_FALSE(unreachable.idleSeconds().has_value());
    QDBusConnection::disconnectFromBus("gone");
    QDBusConnection::disconnectFromBus("gone2");
}

} // namespace

#include "DBusPowerStatusTests.moc"
