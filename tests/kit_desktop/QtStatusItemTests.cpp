// The status item in a real tray: the probe program runs the Qt backend under
// Xvfb on a private bus where this test serves a stand-in StatusNotifierWatcher
// (with a host registered) and the settings portal. The item must register,
// export our image as IconPixmap, our tooltip and the menu's titles over
// com.canonical.dbusmenu, and take the portal's colour scheme.
#include "helpers/FakePointer.hpp"
#include "helpers/PrivateBusDaemon.hpp"
#include "helpers/PrivateXServer.hpp"
#include "helpers/XcbAtom.hpp"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include "TestPaths.hpp"

namespace tray_test {

// The session's tray watcher, with a host registered so items may register.
class FakeWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  public:
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }
  public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // A service given as a path means the caller's own name at that path.
        registered << (service.startsWith('/') ? message.service() + service : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}
  Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();
};

// The settings portal: the appearance's colour scheme, 1 (prefer dark).
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
  public:
    uint scheme = 1;
    QStringList asked;
  public Q_SLOTS:
    QDBusVariant ReadOne(const QString& space, const QString& key)
    {
        asked << space + " " + key;
        return QDBusVariant(QVariant::fromValue(scheme));
    }
  Q_SIGNALS:
    void SettingChanged(const QString& space, const QString& key, const QDBusVariant& value);
};

} // namespace tray_test

namespace {

using sorelle_test::ChildWithOutput;

QVariant unwrap(QVariant v)
{
    while (v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};

std::vector<Pixmap> readPixmaps(const QDBusArgument& arg)
{
    std::vector<Pixmap> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        Pixmap p;
        arg.beginStructure();
        arg >> p.width >> p.height >> p.bytes;
        arg.endStructure();
        out.push_back(p);
    }
    arg.endArray();
    return out;
}

// The labels of a dbusmenu layout, depth first ("  " per level).
void readLayout(const QDBusArgument& arg, int depth, QStringList& labels)
{
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    if (depth > 0) {
        const QString type = properties.value("type").toString();
        labels << QString(depth * 2 - 2, ' ') +
                      (type == "separator" ? QString("---") : properties.value("label").toString()) +
                      (properties.contains("enabled") && !properties.value("enabled").toBool() ? " (off)"
                                                                                               : "");
    }
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        readLayout(child.variant().value<QDBusArgument>(), depth + 1, labels);
    }
    arg.endArray();
    arg.endStructure();
}

template <class Predicate> bool spinUntil(Predicate done, int milliseconds = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The probe's output read on a thread of its own, so the test's loop keeps serving the watcher.
class ProbeLines {
  public:
    explicit ProbeLines(ChildWithOutput& child)
        : child_(child), reader_([this, descriptor = child.output()] {
              std::string line;
              char byte = 0;
              while (::read(descriptor, &byte, 1) == 1) {
                  if (byte != '\n') {
                      line.push_back(byte);
                      continue;
                  }
                  std::lock_guard lock(mutex_);
                  lines_.push_back(std::exchange(line, {}));
              }
              std::lock_guard lock(mutex_);
              ended_ = true;
          })
    {
    }
    // The child is stopped first: its output ends only with it.
    ~ProbeLines()
    {
        child_.stop();
        reader_.join();
    }
    // The next line that starts with `prefix`, skipping others; empty when the output ended first.
    std::string next(const std::string& prefix)
    {
        std::string found;
        spinUntil(
            [&] {
                if (!found.empty())
                    return true;
                std::lock_guard lock(mutex_);
                while (!lines_.empty()) {
                    std::string line = std::move(lines_.front());
                    lines_.pop_front();
                    if (line.rfind(prefix, 0) == 0) {
                        found = std::move(line);
                        return true;
                    }
                }
                return ended_;
            },
            90000);
        return found;
    }

  private:
    ChildWithOutput& child_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    std::thread reader_;
};

struct Row {
    int x = 0;
    int y = 0;
};

// The rows of the probe's next listing of the open popup, by title.
std::map<std::string, Row> nextListing(ProbeLines& lines)
{
    std::map<std::string, Row> rows;
    for (std::string line = lines.next("row"); !line.empty() && !line.starts_with("rows end");
         line = lines.next("row")) {
        std::istringstream in(line.substr(4));
        Row row;
        in >> row.x >> row.y;
        std::string title;
        std::getline(in >> std::ws, title);
        rows[title] = row;
    }
    return rows;
}

// The test's own look at the X server, as a window manager has it.
class XLook {
  public:
    explicit XLook(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XLook() { xcb_disconnect(c_); }
    XLook(const XLook&) = delete;
    XLook& operator=(const XLook&) = delete;

    // The top-level window of process `pid` titled `title`, if any.
    xcb_window_t windowOf(int pid, const std::string& title)
    {
        xcb_window_t found = XCB_NONE;
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (tree == nullptr)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
            if (word(children[i], "_NET_WM_PID", XCB_ATOM_CARDINAL) == std::uint32_t(pid) &&
                text(children[i], "_NET_WM_NAME") == title)
                found = children[i];
        std::free(tree);
        return found;
    }
    bool isViewable(xcb_window_t window)
    {
        auto* attributes =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }
    // What a window manager does on a minimise: mark the window iconic and unmap it.
    void iconify(xcb_window_t window)
    {
        const xcb_atom_t wmState = sorelle_test::atom(c_, "WM_STATE");
        const std::uint32_t value[2] = {3, XCB_NONE};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2, value);
        xcb_unmap_window(c_, window);
        xcb_flush(c_);
    }

  private:
    std::uint32_t word(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, sorelle_test::atom(c_, name), type, 0, 1), nullptr);
        std::uint32_t value = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }
    std::string text(xcb_window_t window, const char* name)
    {
        auto* reply = xcb_get_property_reply(
            c_,
            xcb_get_property(c_, 0, window, sorelle_test::atom(c_, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            nullptr);
        std::string value;
        if (reply != nullptr)
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

} // namespace

// A private X server and session bus with the stand-in watcher and portal served on it.
class TrayOnPrivateBus : public testing::Test {
  protected:
    void SetUp() override
    {
        if (server.display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        watcherBus = QDBusConnection::connectToBus(bus.address(), "tray-test-watcher");
        ASSERT_TRUE(watcherBus.isConnected());
        ASSERT_TRUE(watcherBus.registerObject("/StatusNotifierWatcher", &watcher,
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllProperties |
                                                  QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(watcherBus.registerService("org.kde.StatusNotifierWatcher"));
        ASSERT_TRUE(
            watcherBus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(watcherBus.registerService("org.freedesktop.portal.Desktop"));
    }
    void TearDown() override
    {
        if (watcherBus.isConnected())
            QDBusConnection::disconnectFromBus("tray-test-watcher");
    }
    std::unique_ptr<ChildWithOutput> startProbe(const std::string& lifetime)
    {
        return std::make_unique<ChildWithOutput>(
            SORELLE_STATUS_ITEM_PROBE, std::vector<std::string>{lifetime},
            std::vector<std::string>{"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb",
                                     "DBUS_SESSION_BUS_ADDRESS=" + bus.address().toStdString(),
                                     sorelle_test::PrivateXServer::clientSanitizerOptions()});
    }
    // The registered item's bus name and object path, once it registered.
    bool waitForItem()
    {
        if (!spinUntil([&] { return !watcher.registered.isEmpty(); }, 90000))
            return false;
        const QString registered = watcher.registered.front();
        const qsizetype slash = registered.indexOf('/');
        service = slash < 0 ? registered : registered.left(slash);
        path = slash < 0 ? QString("/StatusNotifierItem") : registered.mid(slash);
        return true;
    }
    // A click on the item in a tray along the top edge: the popup opens below the pointer.
    void openPopup(sorelle_test::FakePointer& pointer)
    {
        pointer.moveTo(640, 12);
        QDBusMessage activate =
            QDBusMessage::createMethodCall(service, path, "org.kde.StatusNotifierItem", "Activate");
        activate << 640 << 12;
        watcherBus.call(activate, QDBus::NoBlock);
    }
    QVariant property(const QString& name)
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
        get << "org.kde.StatusNotifierItem" << name;
        const QDBusMessage reply = watcherBus.call(get, QDBus::Block, 30000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << name.toStdString() << " " << reply.errorMessage().toStdString();
        return reply.arguments().isEmpty() ? QVariant() : unwrap(reply.arguments().front());
    }

    sorelle_test::PrivateXServer server;
    sorelle_test::PrivateBusDaemon bus;
    QDBusConnection watcherBus{QString()};
    tray_test::FakeWatcher watcher;
    tray_test::FakePortal portal;
    QString service;
    QString path;
};

TEST_F(TrayOnPrivateBus, RegistersWithTheWatcherAndExportsImageTooltipAndMenuTitles)
{
    auto started = startProbe("30");
    ChildWithOutput& probe = *started;
    ASSERT_TRUE(waitForItem()) << "the item never registered";

    // Each size the item drew goes to the host as it was drawn, square: nothing squeezed or scaled.
    const auto pixmaps = readPixmaps(property("IconPixmap").value<QDBusArgument>());
    std::vector<int> widths;
    for (const Pixmap& pixmap : pixmaps) {
        SCOPED_TRACE(pixmap.width);
        widths.push_back(pixmap.width);
        EXPECT_EQ(pixmap.width, pixmap.height);
        ASSERT_EQ(pixmap.bytes.size(), pixmap.width * pixmap.height * 4);
        // ARGB32 in network byte order: our opaque blue, corner to corner.
        for (const qsizetype at :
             {qsizetype(0), (qsizetype(pixmap.height / 2) * pixmap.width + pixmap.width / 2) * 4,
              qsizetype(pixmap.bytes.size() - 4)}) {
            EXPECT_EQ(quint8(pixmap.bytes[at]), 0xFF);
            EXPECT_EQ(quint8(pixmap.bytes[at + 1]), 0x20);
            EXPECT_EQ(quint8(pixmap.bytes[at + 3]), 0xC0);
        }
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{16, 22, 24, 32, 48, 64}));

    const QDBusArgument tip = property("ToolTip").value<QDBusArgument>();
    QString iconName, title, description;
    tip.beginStructure();
    tip >> iconName;
    readPixmaps(tip);
    tip >> title >> description;
    tip.endStructure();
    EXPECT_TRUE((title + description).contains("Sorelle · 工作 12:34")) << title.toStdString();

    const QString menuPath = property("Menu").value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());
    // The native menu is built on the next turn of the probe's loop: ask until it shows.
    QStringList labels;
    spinUntil([&] {
        QDBusMessage layout =
            QDBusMessage::createMethodCall(service, menuPath, "com.canonical.dbusmenu", "GetLayout");
        layout << 0 << -1 << QStringList{};
        const QDBusMessage reply = watcherBus.call(layout, QDBus::Block, 5000);
        labels.clear();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readLayout(reply.arguments()[1].value<QDBusArgument>(), 0, labels);
        return labels.size() >= 5;
    });
    const QString all = labels.join('\n');
    EXPECT_TRUE(all.contains("此刻的星球 (off)")) << "a view row is its disabled title\n"
                                                  << all.toStdString();
    EXPECT_TRUE(all.contains("工作中 (off)")) << "a header is a disabled row";
    EXPECT_TRUE(all.contains("全部操作"));
    EXPECT_TRUE(all.contains("  暂停这一轮")) << "the submenu's rows below it";
    EXPECT_TRUE(all.contains("设置…"));
    EXPECT_TRUE(all.contains("退出Sorelle"));
    EXPECT_FALSE(all.contains("开始一轮")) << "hidden rows stay out of the native menu";

    EXPECT_TRUE(spinUntil([&] { return !portal.asked.isEmpty(); }));
    EXPECT_EQ(portal.asked.value(0), "org.freedesktop.appearance color-scheme");
    // The probe ends by itself after a while, so reading its output cannot hang.
    bool sawDark = false;
    for (std::string line = probe.readLine(); !line.empty(); line = probe.readLine())
        if (line == "appearance dark") {
            sawDark = true;
            break;
        }
    EXPECT_TRUE(sawDark) << "color-scheme 1 draws dark";
}

// Every row and tile of the popup chosen with the server's own pointer, the popup opened from the tray
// each time: each choice acts once and the process lives on to the next, until the last one ends it.
TEST_F(TrayOnPrivateBus, EveryRowAndTileOfThePopupChosenWithThePointerActsAndTheProcessLives)
{
    sorelle_test::FakePointer pointer(server.display());
    if (!pointer.ok())
        GTEST_SKIP() << "the X server fakes no input";
    auto probe = startProbe("600");
    ASSERT_TRUE(waitForItem()) << "the item never registered";
    ProbeLines lines(*probe);
    ASSERT_EQ(lines.next("ready"), "ready");

    struct Choice {
        std::vector<std::string> path; // rows clicked in turn; the last one is the choice
    };
    const std::vector<Choice> choices{{{"开始"}},     {{"继续"}},  {{"全部操作", "暂停这一轮"}},
                                      {{"回到海洋"}}, {{"设置…"}}, {{"退出Sorelle"}}};
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.path.back());
        openPopup(pointer);
        for (const std::string& title : choice.path) {
            const auto rows = nextListing(lines);
            if (rows.empty()) {
                const int status = probe->waitForExit();
                FAIL() << "the process ended before the popup opened"
                       << (WIFSIGNALED(status) ? ", by signal " + std::to_string(WTERMSIG(status)) : "");
            }
            std::string listed;
            for (const auto& [shown, row] : rows)
                listed += " [" + shown + "]";
            ASSERT_TRUE(rows.count(title)) << "no row " << title << " in the popup:" << listed;
            pointer.clickAt(rows.at(title).x, rows.at(title).y);
        }
        ASSERT_EQ(lines.next("chose"), "chose " + choice.path.back()) << "the process ended or nothing acted";
    }
    const int status = probe->waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// "回到海洋" while the main window is minimised: the window comes back.
TEST_F(TrayOnPrivateBus, BringingAMinimisedWindowToTheFrontRestoresIt)
{
    sorelle_test::FakePointer pointer(server.display());
    if (!pointer.ok())
        GTEST_SKIP() << "the X server fakes no input";
    ChildWithOutput windowManager(SORELLE_FAKE_WINDOW_MANAGER, {}, {"DISPLAY=" + server.display()});
    ASSERT_EQ(windowManager.readLine(), "ready");
    auto probe = startProbe("600");
    ASSERT_TRUE(waitForItem()) << "the item never registered";
    ProbeLines lines(*probe);
    ASSERT_EQ(lines.next("ready"), "ready");
    XLook x(server.display());
    xcb_window_t main = XCB_NONE;
    ASSERT_TRUE(spinUntil(
        [&] {
            main = x.windowOf(probe->pid(), "Sorelle");
            return main != XCB_NONE && x.isViewable(main);
        },
        90000));

    x.iconify(main);
    ASSERT_EQ(lines.next("main minimised"), "main minimised 1");
    ASSERT_FALSE(x.isViewable(main));

    openPopup(pointer);
    const auto rows = nextListing(lines);
    ASSERT_TRUE(rows.count("回到海洋"));
    pointer.clickAt(rows.at("回到海洋").x, rows.at("回到海洋").y);
    ASSERT_EQ(lines.next("chose"), "chose 回到海洋");
    EXPECT_TRUE(spinUntil([&] { return x.isViewable(main); }, 90000)) << "still minimised";
}

#include "QtStatusItemTests.moc"
