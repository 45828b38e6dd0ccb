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
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <vector>
#include "TestPaths.hpp"

namespace atspi_test {

// What a tool is told as it happens: the paths of children that come, and
// of the objects whose number changed.
class Announcements : public QObject {
    Q_OBJECT
  public:
    QStringList childrenAdded;
    QStringList valuesChanged;
    // The paths of objects whose name changed, each time it was told.
    QStringList namesChanged;
    // "KIND PATH" for each state told changed (checked, selected, enabled, ...).
    QStringList statesChanged;
  public Q_SLOTS:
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
        childrenAdded << path.path();
    }
    void onStateChanged(const QDBusMessage& message)
    {
        const QVariantList a = message.arguments();
        if (!a.isEmpty())
            statesChanged << a.front().toString() + " " + message.path();
    }
    void onPropertyChange(const QDBusMessage& message)
    {
        const QVariantList a = message.arguments();
        if (!a.isEmpty() && a.front().toString() == "accessible-value")
            valuesChanged << message.path();
        if (!a.isEmpty() && a.front().toString() == "accessible-name")
            namesChanged << message.path();
    }
};

} // namespace atspi_test

namespace {

using sorelle_test::ChildWithOutput;

// Roles as AT-SPI numbers them.
constexpr uint pushButtonRole = 43;
constexpr uint sliderRole = 51;
// States as AT-SPI numbers their bits.
constexpr uint checkedState = 4;
constexpr uint showingState = 25;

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
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10); // the answer comes from other processes
    }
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
    // Whether the object's state set holds `state`.
    bool hasState(const Accessible& a, uint state)
    {
        const QDBusMessage reply = call(a, accessibleInterface, "GetState");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        const QDBusArgument words = reply.arguments().front().value<QDBusArgument>();
        std::vector<uint> bits;
        words.beginArray();
        while (!words.atEnd()) {
            uint word = 0;
            words >> word;
            bits.push_back(word);
        }
        words.endArray();
        return state / 32 < bits.size() && (bits[state / 32] >> (state % 32) & 1u) != 0;
    }
    // The index of the action named `name` (Qt's own names: "Press", "Toggle", ...), -1 when it has none.
    int actionIndex(const Accessible& a, const QString& name)
    {
        const QDBusMessage count = call(a, "org.freedesktop.DBus.Properties", "Get",
                                        {QString("org.a11y.atspi.Action"), QString("NActions")});
        const int n = count.arguments().isEmpty() ? 0 : unwrap(count.arguments().front()).toInt();
        for (int i = 0; i < n; ++i) {
            const QDBusMessage named = call(a, "org.a11y.atspi.Action", "GetName", {i});
            if (!named.arguments().isEmpty() &&
                named.arguments().front().toString().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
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

const Met* named(const std::vector<Met>& tree, const QString& name, const QString& roleName = {})
{
    for (const auto& m : tree)
        if (m.name.section('\t', 0, 0) == name && (roleName.isEmpty() || m.roleName == roleName))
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

// The probe's window on a private X server, session bus and accessibility bus,
// with the test's connection to that bus as a screen reader's.
class AtSpiTree : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (server_.display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (bus_.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        const auto launcher = busLauncher();
        if (!launcher)
            GTEST_SKIP() << "the AT-SPI bus launcher (at-spi2-core) is not installed";
        // The accessibility bus's socket goes in a runtime folder of the test's own.
        const std::vector<std::string> session{"DISPLAY=" + server_.display(),
                                               "DBUS_SESSION_BUS_ADDRESS=" + bus_.address().toStdString(),
                                               "XDG_RUNTIME_DIR=" + runtime_.path().string()};
        launcher_.emplace(*launcher, std::vector<std::string>{"--launch-immediately", "--a11y=1"}, session);
        ASSERT_NO_FATAL_FAILURE(connectToAccessibilityBus());
        // Tell the registry a tool listens for children that come, numbers and names that change and
        // states that turn, as a screen reader does; applications announce only what someone listens for.
        // The registry is started on the first call; on a loaded machine its first start can fail to
        // reach the X server and end before it answers ("recipient disconnected"), and the bus then starts
        // it again on the next call. So each registration is asked until the registry answers.
        for (const char* event : {"object:children-changed", "object:property-change:accessible-value",
                                  "object:property-change:accessible-name", "object:state-changed"}) {
            QDBusMessage reply;
            const bool registered = within(30000, [&] {
                reply =
                    reader_->call({registryService, "/org/a11y/atspi/registry"}, "org.a11y.atspi.Registry",
                                  "RegisterEvent", {QString(event), QStringList(), QString()});
                return reply.type() == QDBusMessage::ReplyMessage;
            });
            ASSERT_TRUE(registered) << event << ": " << reply.errorMessage().toStdString();
        }

        session_ = session;
        std::vector<std::string> probeSession = session;
        probeSession.insert(probeSession.end(), {"QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                                 sorelle_test::PrivateXServer::clientSanitizerOptions()});
        probe_.emplace(SORELLE_ACCESSIBLE_WINDOW_PROBE, std::vector<std::string>{"60", kept_.path().string()},
                       probeSession);
        ASSERT_EQ(probe_->readLine(), "ready");
        ASSERT_TRUE(within(10000,
                           [&] {
                               tree_ = reader_->everything();
                               return named(tree_, "详情") && named(tree_, "音量");
                           }))
            << "the window's views never reached the registry: " << described(tree_).toStdString();
    }

    void connectToAccessibilityBus()
    {
        sessionBus_.emplace(bus_.address(), "atspi-test-session");
        ASSERT_TRUE((*sessionBus_)->isConnected());
        // Asked before the launcher owns its name, the session bus would start the desktop's own
        // launcher, which keeps its socket in the user's folder: wait for ours.
        ASSERT_TRUE(within(5000, [&] {
            return (*sessionBus_)->interface()->isServiceRegistered("org.a11y.Bus").value();
        })) << "the accessibility bus launcher never took its name";
        const QDBusMessage reply = (*sessionBus_)
                                       ->call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                                             "org.a11y.Bus", "GetAddress"),
                                              QDBus::Block, 2000);
        ASSERT_FALSE(reply.arguments().isEmpty()) << reply.errorMessage().toStdString();
        a11yBus_.emplace(reply.arguments().front().toString(), "atspi-test-a11y");
        ASSERT_TRUE((*a11yBus_)->isConnected());
        const QString events = "org.a11y.atspi.Event.Object";
        (*a11yBus_)->connect({}, {}, events, "ChildrenChanged", &told_,
                             SLOT(onChildrenChanged(QDBusMessage)));
        (*a11yBus_)->connect({}, {}, events, "PropertyChange", &told_, SLOT(onPropertyChange(QDBusMessage)));
        (*a11yBus_)->connect({}, {}, events, "StateChanged", &told_, SLOT(onStateChanged(QDBusMessage)));
        reader_.emplace(**a11yBus_);
    }

    // Declared in the order they start; each goes before what it needs.
    sorelle_test::PrivateXServer server_;
    sorelle_test::PrivateBusDaemon bus_;
    testing_support::TemporaryFolder runtime_;
    std::optional<ChildWithOutput> launcher_;
    std::optional<BusConnection> sessionBus_;
    std::optional<BusConnection> a11yBus_;
    atspi_test::Announcements told_;
    std::optional<Reader> reader_;
    testing_support::TemporaryFolder kept_; // where the probe keeps its switches
    std::optional<ChildWithOutput> probe_;
    std::vector<Met> tree_;
    std::vector<std::string> session_;
};

TEST_F(AtSpiTree, AToolFindsTheButtonAndTheSliderWithTheirNamesRolesAndNumbers)
{
    const Met& button = *named(tree_, "详情");
    EXPECT_EQ(button.role, pushButtonRole) << button.roleName.toStdString();
    EXPECT_EQ(button.roleName, "push button");
    const Met& slider = *named(tree_, "音量");
    EXPECT_EQ(slider.role, sliderRole) << slider.roleName.toStdString();
    EXPECT_EQ(slider.roleName, "slider");
    const auto number = [&](const char* name) { return reader_->property(slider.at, valueInterface, name); };
    EXPECT_EQ(number("CurrentValue").toDouble(), 40);
    EXPECT_EQ(number("MinimumValue").toDouble(), 0);
    EXPECT_EQ(number("MaximumValue").toDouble(), 100);
    EXPECT_EQ(number("MinimumIncrement").toDouble(), 5);
    EXPECT_FALSE(reader_->property(button.at, valueInterface, "CurrentValue").isValid())
        << "a button has no number";

    EXPECT_TRUE(reader_->setProperty(slider.at, valueInterface, "CurrentValue", 63.0));
    EXPECT_TRUE(within(5000, [&] { return number("CurrentValue").toDouble() == 65; }))
        << "set to 63, the slider lands on its step: " << number("CurrentValue").toDouble();
    EXPECT_TRUE(within(3000, [&] { return told_.valuesChanged.contains(slider.at.path); }))
        << "the new number was never announced";

    // A step through the slider's own action, as its arrow key takes it, is announced too.
    const QDBusMessage stepped = reader_->call(slider.at, "org.a11y.atspi.Action", "DoAction", {0});
    EXPECT_EQ(stepped.type(), QDBusMessage::ReplyMessage) << stepped.errorMessage().toStdString();
    EXPECT_TRUE(within(5000, [&] { return number("CurrentValue").toDouble() == 70; }))
        << number("CurrentValue").toDouble();
    EXPECT_TRUE(within(3000, [&] { return told_.valuesChanged.count(slider.at.path) >= 2; }))
        << told_.valuesChanged.join(' ').toStdString();
}

TEST_F(AtSpiTree, AViewAPressBringsIsAnnouncedAndFoundOnTheNextWalk)
{
    EXPECT_EQ(named(tree_, "再来一轮"), nullptr);
    const Met& button = *named(tree_, "详情");
    const QDBusMessage pressed = reader_->call(button.at, "org.a11y.atspi.Action", "DoAction", {0});
    EXPECT_EQ(pressed.type(), QDBusMessage::ReplyMessage) << pressed.errorMessage().toStdString();
    EXPECT_TRUE(within(5000,
                       [&] {
                           tree_ = reader_->everything();
                           return named(tree_, "再来一轮") != nullptr;
                       }))
        << "the view the press brought never showed: " << described(tree_).toStdString();
    const Met* again = named(tree_, "再来一轮");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->role, pushButtonRole);
    EXPECT_TRUE(within(3000, [&] { return told_.childrenAdded.contains(again->at.path); }))
        << "its coming was never announced: " << told_.childrenAdded.join(' ').toStdString();
}

// The window's own menu bar (in the strip along its top where the desktop has
// no global menu) is in the tree before the views, with its menus and their
// items, and a tool chooses an item through its action.
TEST_F(AtSpiTree, TheMenuBarAndItsMenusAreInTheTreeAndTheirItemsWork)
{
    const Met* bar = nullptr;
    for (const auto& m : tree_)
        if (m.roleName == "menu bar")
            bar = &m;
    ASSERT_NE(bar, nullptr) << described(tree_).toStdString();
    const Met* file = named(tree_, "文件", "menu item");
    const Met* item = named(tree_, "导出…", "menu item");
    ASSERT_NE(file, nullptr) << described(tree_).toStdString();
    ASSERT_NE(item, nullptr) << described(tree_).toStdString();
    const auto position = [&](const Met* m) { return m - tree_.data(); };
    EXPECT_LT(position(bar), position(file));
    EXPECT_LT(position(file), position(item));
    EXPECT_LT(position(item), position(named(tree_, "详情"))) << "the bar comes first, as on screen";
    const QDBusMessage index = reader_->call(bar->at, accessibleInterface, "GetIndexInParent");
    ASSERT_FALSE(index.arguments().isEmpty()) << index.errorMessage().toStdString();
    EXPECT_EQ(index.arguments().front().toInt(), 0) << "its window finds it among its children";

    const int press = reader_->actionIndex(item->at, "Press");
    ASSERT_GE(press, 0);
    reader_->call(item->at, "org.a11y.atspi.Action", "DoAction", {press});
    EXPECT_EQ(probe_->readLine(), "导出 chosen");
}

// A switch worked through its action acts itself: the full-width row flips,
// and one scrolled far out of sight, whose place lies under the footer
// button, is scrolled in and flips while the footer stays untouched. Views
// scrolled out of sight are listed but not showing.
TEST_F(AtSpiTree, ASwitchActsItselfWhereverItIsScrolledAndOnlyWhatIsInSightShows)
{
    const Met* glow = named(tree_, "发光", "check box");
    const Met* sound = named(tree_, "提示音", "check box");
    ASSERT_NE(glow, nullptr) << described(tree_).toStdString();
    ASSERT_NE(sound, nullptr) << described(tree_).toStdString();
    EXPECT_TRUE(reader_->hasState(glow->at, showingState));
    EXPECT_FALSE(reader_->hasState(sound->at, showingState)) << "scrolled far below what shows";
    EXPECT_FALSE(reader_->hasState(sound->at, checkedState));

    const int press = reader_->actionIndex(sound->at, "Press");
    ASSERT_GE(press, 0);
    const QDBusMessage pressed = reader_->call(sound->at, "org.a11y.atspi.Action", "DoAction", {press});
    EXPECT_EQ(pressed.type(), QDBusMessage::ReplyMessage) << pressed.errorMessage().toStdString();
    EXPECT_EQ(probe_->readLine(), "提示音 on") << "the switch itself flipped, not what lies over its place";
    EXPECT_TRUE(within(5000, [&] {
        return reader_->hasState(sound->at, showingState) && reader_->hasState(sound->at, checkedState);
    })) << "scrolled into sight, on";
    // A reader that keeps the states it read is told the switch turned.
    EXPECT_TRUE(within(3000, [&] { return told_.statesChanged.contains("checked " + sound->at.path); }))
        << told_.statesChanged.join(' ').toStdString();
    EXPECT_FALSE(reader_->hasState(glow->at, showingState)) << "the top row went out of sight";

    const int toggle = reader_->actionIndex(glow->at, "Toggle");
    ASSERT_GE(toggle, 0);
    reader_->call(glow->at, "org.a11y.atspi.Action", "DoAction", {toggle});
    EXPECT_EQ(probe_->readLine(), "发光 on") << "a full-width switch row flips";
    EXPECT_TRUE(within(5000, [&] { return reader_->hasState(glow->at, showingState); }));
}

// The screen reader's script the program's own tests use (pyatspi) toggles
// every switch through its action, each time waiting for the kept file to
// change and the switch to show its new state, and counts those out of sight.
TEST_F(AtSpiTree, AScreenReadersScriptTogglesEverySwitchThroughItsAction)
{
    ChildWithOutput check("/usr/bin/python3", {"-c", "import pyatspi"});
    const int status = check.waitForExit();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "pyatspi (python3-pyatspi) is not installed";
    ChildWithOutput script("/usr/bin/python3",
                           {std::string(SORELLE_SOURCE_DIR) + "/tests/helpers/sorelle_atspi.py",
                            std::to_string(probe_->pid()), "switches=" + kept_.path().string()},
                           session_);
    std::string said;
    for (std::string line = script.readLine(); !line.empty(); line = script.readLine())
        said += line + "\n";
    const int ended = script.waitForExit();
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << said;
    EXPECT_NE(said.find("switches 2 offscreen 1\n"), std::string::npos) << said;
    EXPECT_NE(said.find("toggled 发光 on\n"), std::string::npos) << said;
    EXPECT_NE(said.find("toggled 提示音 on\n"), std::string::npos) << said;
    EXPECT_NE(said.find("toggled 2\n"), std::string::npos) << said;
}

// What the window asks to be said reaches a tool as the new name of the window's notification, each time
// it is asked (the window lists its notification from the first announcement on); a view's named action
// is offered by its name and runs the view's own action.
TEST_F(AtSpiTree, AnAnnouncementRenamesTheWindowsNotificationAndANamedActionRuns)
{
    const auto notificationIn = [](const auto& tree) -> const Met* {
        for (const auto& m : tree)
            if (m.roleName == "notification")
                return &m;
        return nullptr;
    };
    EXPECT_EQ(notificationIn(tree_), nullptr) << "nothing said yet: " << described(tree_).toStdString();
    const Met& button = *named(tree_, "详情");
    reader_->call(button.at, "org.a11y.atspi.Action", "DoAction", {0});
    // Tools are told the notification's name changed, and read the new name from it.
    const Met* notification = nullptr;
    EXPECT_TRUE(within(5000,
                       [&] {
                           tree_ = reader_->everything();
                           notification = notificationIn(tree_);
                           return notification && told_.namesChanged.contains(notification->at.path);
                       }))
        << "the view that came asked to be said: " << told_.namesChanged.join(' ').toStdString() << " in "
        << described(tree_).toStdString();
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(reader_->property(notification->at, accessibleInterface, "Name").toString(), "又多了一轮");

    const Met* line = named(tree_, "海上的一句话");
    ASSERT_NE(line, nullptr) << described(tree_).toStdString();
    const int putAway = reader_->actionIndex(line->at, "收起这句话");
    ASSERT_GE(putAway, 0) << "offered by its name";
    const QDBusMessage taken = reader_->call(line->at, "org.a11y.atspi.Action", "DoAction", {putAway});
    EXPECT_EQ(taken.type(), QDBusMessage::ReplyMessage) << taken.errorMessage().toStdString();
    EXPECT_EQ(probe_->readLine(), "收起这句话 taken");
    EXPECT_TRUE(within(5000,
                       [&] {
                           tree_ = reader_->everything();
                           return named(tree_, "海上的一句话") == nullptr;
                       }))
        << "the line went: " << described(tree_).toStdString();
}

#include "AtSpiTreeTests.moc"
