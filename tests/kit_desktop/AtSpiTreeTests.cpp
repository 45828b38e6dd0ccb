// The view tree as an assistive tool really meets it: the probe program shows
// a window through the Qt backend under Xvfb, with Qt's AT-SPI bridge forced
// on, on a private session bus that carries its own accessibility bus (the
// desktop's bus launcher and registry). The test walks the application's
// tree over D-Bus as a screen reader does and finds the button and the slider
// with their names, roles and numbers, sets the slider's value, presses the
// button and finds the view it brings.
#include "helpers/PrivateBusDaemon.hpp"
#include "helpers/PrivateXServer.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace atspi_test {

// Keeps the paths of the children a tool is told have come.
class ChildrenAdded : public QObject {
    Q_OBJECT
  public:
    QStringList paths;
  public slots:
    void onChildrenChanged(const QDBusMessage& message)
    {
        const QVariantList a = message.arguments();
        if (a.size() < 4 || !a[0].toString().startsWith("add"))
            return;
        // The child as (bus name, path), inside a variant.
        const QDBusArgument child = a[3].value<QDBusVariant>().variant().value<QDBusArgument>();
        QString service;
        QDBusObjectPath path;
        child.beginStructure();
        child >> service >> path;
        child.endStructure();
        paths << path.path();
    }
};

} // namespace atspi_test

namespace {

using sorelle_test::ChildWithOutput;

// Roles as AT-SPI numbers them.
constexpr uint pushButtonRole = 43;
constexpr uint sliderRole = 51;

const QString accessibleInterface = "org.a11y.atspi.Accessible";
const QString valueInterface = "org.a11y.atspi.Value";
const QString registryService = "org.a11y.atspi.Registry";
const QString rootPath = "/org/a11y/atspi/accessible/root";

std::optional<std::string> busLauncher()
{
    for (const char* path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"})
        if (std::filesystem::exists(path))
            return path;
    return std::nullopt;
}

// Keeps the test's loop turning (signals arrive through it) until `done` or the deadline.
template <class Predicate> bool within(int milliseconds, Predicate done)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QVariant unwrap(QVariant v)
{
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

// A connection of the test's own, closed when it goes so a repeated run opens a fresh one.
class BusConnection {
  public:
    BusConnection(const QString& address, const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(address, name))
    {
    }
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;
    ~BusConnection() { QDBusConnection::disconnectFromBus(name_); }
    QDBusConnection& operator*() { return bus_; }
    QDBusConnection* operator->() { return &bus_; }

  private:
    QString name_;
    QDBusConnection bus_;
};

// One object of a tool's tree: the bus name of the application that owns it and its path there.
struct Accessible {
    QString service;
    QString path;
};

struct Met {
    Accessible at;
    QString name;
    uint role = 0;
    QString roleName;
};

// A screen reader's side of the accessibility bus.
class Reader {
  public:
    explicit Reader(QDBusConnection bus) : bus_(std::move(bus)) {}

    QDBusMessage call(const Accessible& a, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(a.service, a.path, interface, method);
        m.setArguments(arguments);
        return bus_.call(m, QDBus::Block, 2000);
    }
    QVariant property(const Accessible& a, const QString& interface, const QString& name)
    {
        const QDBusMessage reply = call(a, "org.freedesktop.DBus.Properties", "Get", {interface, name});
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? unwrap(reply.arguments().front())
                   : QVariant();
    }
    bool setProperty(const Accessible& a, const QString& interface, const QString& name, const QVariant& v)
    {
        const QDBusMessage reply = call(a, "org.freedesktop.DBus.Properties", "Set",
                                        {interface, name, QVariant::fromValue(QDBusVariant(v))});
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    std::vector<Accessible> children(const Accessible& a)
    {
        std::vector<Accessible> out;
        const QDBusMessage reply = call(a, accessibleInterface, "GetChildren");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Accessible child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            out.push_back(child);
        }
        list.endArray();
        return out;
    }
    // Everything below the registry's root: the applications and their trees, depth first.
    std::vector<Met> everything()
    {
        std::vector<Met> out;
        walk({registryService, rootPath}, 0, out);
        return out;
    }

  private:
    void walk(const Accessible& from, int depth, std::vector<Met>& out)
    {
        if (depth > 12 || out.size() > 200)
            return; // a tree that loops or runs away ends the walk, not the test
        for (const Accessible& c : children(from)) {
            const QDBusMessage role = call(c, accessibleInterface, "GetRole");
            const QDBusMessage roleName = call(c, accessibleInterface, "GetRoleName");
            out.push_back(
                {c, property(c, accessibleInterface, "Name").toString(),
                 role.arguments().isEmpty() ? 0u : role.arguments().front().toUInt(),
                 roleName.arguments().isEmpty() ? QString() : roleName.arguments().front().toString()});
            walk(c, depth + 1, out);
        }
    }

    QDBusConnection bus_;
};

const Met* named(const std::vector<Met>& tree, const QString& name)
{
    for (const auto& m : tree)
        if (m.name == name)
            return &m;
    return nullptr;
}

QString described(const std::vector<Met>& tree)
{
    QStringList lines;
    for (const auto& m : tree)
        lines << m.name + " (" + m.roleName + ")";
    return lines.join(", ");
}

} // namespace

TEST(AtSpiTree, AToolFindsTheViewsNamesRolesAndNumbersAndSeesAViewCome)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    sorelle_test::PrivateBusDaemon bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    const auto launcher = busLauncher();
    if (!launcher)
        GTEST_SKIP() << "the AT-SPI bus launcher (at-spi2-core) is not installed";
    // The accessibility bus's socket goes in a runtime folder of the test's own.
    testing_support::TemporaryFolder runtime;
    const std::vector<std::string> session{"DISPLAY=" + server.display(),
                                           "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(),
                                           "XDG_RUNTIME_DIR=" + runtime.path().string()};
    ChildWithOutput accessibilityBus(*launcher, {"--launch-immediately", "--a11y=1"}, session);

    BusConnection sessionBus(bus.address(), "atspi-test-session");
    ASSERT_TRUE(sessionBus->isConnected());
    // Asked before the launcher owns its name, the session bus would start the desktop's own
    // launcher, which keeps its socket in the user's folder: wait for ours.
    ASSERT_TRUE(within(5000, [&] {
        return sessionBus->interface()->isServiceRegistered("org.a11y.Bus").value();
    })) << "the accessibility bus launcher never took its name";
    QString address;
    ASSERT_TRUE(within(5000, [&] {
        const QDBusMessage reply = sessionBus->call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
            QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().front().toString();
        return !address.isEmpty();
    })) << "the accessibility bus never came up";
    BusConnection a11yBus(address, "atspi-test-a11y");
    ASSERT_TRUE(a11yBus->isConnected()) << address.toStdString();
    atspi_test::ChildrenAdded added;
    a11yBus->connect(QString(), QString(), "org.a11y.atspi.Event.Object", "ChildrenChanged", &added,
                     SLOT(onChildrenChanged(QDBusMessage)));
    Reader reader(*a11yBus);
    // Tell the registry a tool listens for children that come, as a screen reader does; the
    // application then announces them.
    reader.call({registryService, "/org/a11y/atspi/registry"}, "org.a11y.atspi.Registry", "RegisterEvent",
                {QString("object:children-changed")});

    std::vector<std::string> probeSession = session;
    probeSession.insert(probeSession.end(), {"QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                             sorelle_test::PrivateXServer::clientSanitizerOptions()});
    ChildWithOutput probe(SORELLE_ACCESSIBLE_WINDOW_PROBE, {"25"}, probeSession);
    ASSERT_EQ(probe.readLine(), "ready");

    std::vector<Met> tree;
    ASSERT_TRUE(within(10000,
                       [&] {
                           tree = reader.everything();
                           return named(tree, "详情") && named(tree, "音量");
                       }))
        << "the window's views never reached the registry: " << described(tree).toStdString();

    const Met& button = *named(tree, "详情");
    EXPECT_EQ(button.role, pushButtonRole) << button.roleName.toStdString();
    EXPECT_EQ(button.roleName, "push button");
    const Met& slider = *named(tree, "音量");
    EXPECT_EQ(slider.role, sliderRole) << slider.roleName.toStdString();
    EXPECT_EQ(slider.roleName, "slider");
    const auto number = [&](const char* name) { return reader.property(slider.at, valueInterface, name); };
    EXPECT_EQ(number("CurrentValue").toDouble(), 40);
    EXPECT_EQ(number("MinimumValue").toDouble(), 0);
    EXPECT_EQ(number("MaximumValue").toDouble(), 100);
    EXPECT_EQ(number("MinimumIncrement").toDouble(), 5);
    EXPECT_FALSE(reader.property(button.at, valueInterface, "CurrentValue").isValid())
        << "a button has no number";

    EXPECT_TRUE(reader.setProperty(slider.at, valueInterface, "CurrentValue", 63.0));
    EXPECT_TRUE(within(5000, [&] { return number("CurrentValue").toDouble() == 65; }))
        << "set to 63, the slider lands on its step: " << number("CurrentValue").toDouble();

    EXPECT_EQ(named(tree, "再来一轮"), nullptr);
    const QDBusMessage pressed = reader.call(button.at, "org.a11y.atspi.Action", "DoAction", {0});
    EXPECT_EQ(pressed.type(), QDBusMessage::ReplyMessage) << pressed.errorMessage().toStdString();
    EXPECT_TRUE(within(5000,
                       [&] {
                           tree = reader.everything();
                           return named(tree, "再来一轮") != nullptr;
                       }))
        << "the view the press brought never showed: " << described(tree).toStdString();
    const Met* again = named(tree, "再来一轮");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->role, pushButtonRole);
    EXPECT_TRUE(within(3000, [&] { return added.paths.contains(again->at.path); }))
        << "its coming was never announced: " << added.paths.join(' ').toStdString();
}

#include "AtSpiTreeTests.moc"
