// The program as a user installs it: this build tree installed (cmake --install, nothing rebuilt) into a
// prefix of the test's own, then the installed `sorelle` started from another working folder with a home of
// its own on a private X server. It finds its resources in the prefix and says so, shows the ocean and its
// menu bar, and gives its window the icon and the class its desktop entry names; without its resource
// folder it ends at once with a clear error instead of an empty window.
#include "helpers/PrivateXServer.hpp"
#include "helpers/SorelleChild.hpp"
#include "helpers/XcbAtom.hpp"
#include "helpers/XvfbProgram.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "velmora/PngWriter.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <vector>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using sorelle_test::contents;
using sorelle_test::eventually;
using sorelle_test::slowFrames;
using sorelle_test::XSide;

constexpr const char* entryID = "org.sorelle.velmora.app";

// The window's class (the second string of WM_CLASS) and the sizes of the icons in _NET_WM_ICON.
struct WindowLook {
    std::string windowClass;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> iconSizes;
};

WindowLook lookAt(const std::string& display, xcb_window_t window)
{
    WindowLook look;
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    auto* wmClass = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
    if (wmClass != nullptr) {
        const std::string both(static_cast<const char*>(xcb_get_property_value(wmClass)),
                               std::size_t(xcb_get_property_value_length(wmClass)));
        const std::size_t split = both.find('\0');
        if (split != std::string::npos) {
            look.windowClass = both.substr(split + 1);
            look.windowClass = look.windowClass.substr(0, look.windowClass.find('\0'));
        }
    }
    std::free(wmClass);
    auto* icon = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, window, sorelle_test::atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1u << 20),
        nullptr);
    if (icon != nullptr) {
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(icon));
        const std::size_t count = std::size_t(xcb_get_property_value_length(icon)) / 4;
        for (std::size_t at = 0; at + 2 <= count;) {
            const std::uint32_t width = words[at];
            const std::uint32_t height = words[at + 1];
            look.iconSizes.emplace_back(width, height);
            at += 2 + std::size_t(width) * height;
        }
    }
    std::free(icon);
    xcb_disconnect(c);
    return look;
}

// The number of ocean frames the view says it drew in its last heartbeat line, -1 before any.
int framesDrawn(const std::string& log)
{
    const std::string field = " framesDrawn=";
    const std::size_t at = log.rfind(field);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + field.size());
}

// The share of pixels across the middle of the window (30–70 % of its width, 50–80 % of its height, every
// 2 %) that look like lit sea: more blue than red, not near black.
double seaShare(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height,
                const kit::Rect& frame)
{
    int sea = 0;
    int seen = 0;
    for (int fy = 50; fy <= 80; fy += 2) {
        for (int fx = 30; fx <= 70; fx += 2) {
            const int px = int(frame.x + frame.width * fx / 100.0);
            const int py = int(frame.y + frame.height * fy / 100.0);
            if (px < 0 || py < 0 || std::uint32_t(px) >= width || std::uint32_t(py) >= height) {
                continue;
            }
            const std::uint8_t* p = rgb.data() + (std::size_t(py) * width + std::size_t(px)) * 3;
            ++seen;
            sea += p[2] > p[0] && int(p[0]) + p[1] + p[2] > 60;
        }
    }
    return seen == 0 ? 0 : double(sea) / seen;
}

class InstalledProgram : public testing::Test {
  protected:
    void SetUp() override
    {
        const std::string install = std::string("\"") + SORELLE_CMAKE + "\" --install \"" +
                                    SORELLE_BUILD_DIR + "\" --prefix \"" + prefix.path().string() +
                                    "\" > \"" + (prefix / "install-log.txt").string() + "\" 2>&1";
        ASSERT_EQ(std::system(install.c_str()), 0) << contents(prefix / "install-log.txt");
    }
    fs::path installed(const std::string& relative) const { return prefix.path() / relative; }

    testing_support::TemporaryFolder prefix;
    testing_support::TemporaryFolder elsewhere; // the working folder the program starts in
};

TEST_F(InstalledProgram, HoldsTheProgramItsResourcesTheDesktopEntryMetadataAndIcons)
{
    for (const std::string file :
         {"bin/sorelle", "share/sorelle/Localizable.json", "share/sorelle/Dazir/dazir-world.oceanmesh",
          "share/sorelle/build-info.json", "share/applications/org.sorelle.velmora.app.desktop",
          "share/metainfo/org.sorelle.velmora.app.metainfo.xml"}) {
        EXPECT_TRUE(fs::is_regular_file(installed(file))) << file;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(
            fs::is_regular_file(installed("share/icons/hicolor/" + square + "/apps/" + entryID + ".png")))
            << square;
    }
    for (const std::string fake :
         {"status_item_probe", "fake_window_manager", "velmora_tests", "planet_icons"}) {
        EXPECT_FALSE(fs::exists(installed("bin/" + fake))) << "a test's program is not for users: " << fake;
    }
}

TEST_F(InstalledProgram, StartsFromAnotherFolderWithItsPrefixsResourcesAndEndsClearlyWithoutThem)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    XSide x(server.display());
    ASSERT_TRUE(x.ok());
    const fs::path resources = fs::canonical(installed("share/sorelle"));
    {
        testing_support::TemporaryFolder home;
        sorelle_test::SorelleChild child(
            installed("bin/sorelle"), home.path(), home / "log.txt",
            {"HOME=" + home.path().string(), "QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display(),
             "XDG_DATA_DIRS=" + (home / "no-data").string(),
             // The view reports the frames it drew beside its telemetry.
             "VELMORA_FRAME_TELEMETRY_PATH=" + (home / "telemetry.json").string(),
             sorelle_test::PrivateXServer::clientSanitizerOptions()},
            elsewhere.path());
        const auto log = [&home] { return contents(home / "log.txt"); };
        EXPECT_TRUE(eventually(
            [&] { return log().find("resources from " + resources.string()) != std::string::npos; },
            slowFrames))
            << log();
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(eventually([&] { return (window = x.mainWindow(child.pid())).has_value(); }, slowFrames))
            << log();
        // The sea behind the interface once the view drew a few frames, and the bar's titles along the top.
        // No window manager here: the test gives the window the keyboard, as one would.
        ASSERT_TRUE(x.keepFocus(
            *window, [&] { return framesDrawn(log()) >= 3; }, slowFrames))
            << log();
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> rgb;
        kit::Rect frame;
        const auto barShows = [&] {
            rgb = x.screenshot(width, height);
            frame = x.frame(*window);
            if (rgb.size() != std::size_t{width} * height * 3 || frame.x < 0 || frame.y < 0 ||
                frame.x + frame.width > width || frame.y + 20 > height) {
                return false;
            }
            std::vector<std::uint8_t> strip;
            for (int y = int(frame.y); y < int(frame.y) + 20; ++y) {
                const auto* row = rgb.data() + (std::size_t(y) * width + std::size_t(frame.x)) * 3;
                strip.insert(strip.end(), row, row + std::size_t(std::min<double>(frame.width, 400)) * 3);
            }
            return std::count(strip.begin(), strip.end(), strip.front()) != std::ptrdiff_t(strip.size());
        };
        EXPECT_TRUE(eventually(barShows, slowFrames)) << "the bar shows titles\n" << log();
        // The picture comes once the render thread has drawn and read back a frame, after the bar.
        EXPECT_TRUE(
            eventually([&] { return barShows() && seaShare(rgb, width, height, frame) > 0.5; }, slowFrames))
            << "the sea shows behind the interface\n"
            << log();
        const fs::path kept = fs::path(SORELLE_TEST_OUTPUT) / "installed";
        fs::create_directories(kept);
        std::ofstream(kept / "first-window.png", std::ios::binary) << png::encode(width, height, rgb, 3);

        // The icon the desktop shows for the window, at several sizes, and the class the entry names.
        const WindowLook look = lookAt(server.display(), *window);
        // Task-bar sizes only: the server copies the whole property at each change, and the theme's large
        // sizes (found through the desktop entry) would make it megabytes.
        EXPECT_GE(look.iconSizes.size(), 4u);
        for (const auto& [w, h] : look.iconSizes) {
            EXPECT_EQ(w, h) << "a square icon";
            EXPECT_LE(w, 128u) << "an icon of " << w << " pixels a side in the window's own property";
        }
        const std::string entry = contents(installed("share/applications/org.sorelle.velmora.app.desktop"));
        EXPECT_NE(entry.find("\nStartupWMClass=" + look.windowClass + "\n"), std::string::npos)
            << "the window's class " << look.windowClass;
        child.terminate(SIGTERM);
    }

    // Without its resource folder the program says what is missing and ends, before any window.
    fs::rename(installed("share/sorelle"), installed("share/sorelle-moved"));
    testing_support::TemporaryFolder home;
    sorelle_test::SorelleChild child(installed("bin/sorelle"), home.path(), home / "log.txt",
                                     {"HOME=" + home.path().string(), "QT_QPA_PLATFORM=xcb",
                                      "DISPLAY=" + server.display(),
                                      "XDG_DATA_DIRS=" + (home / "no-data").string(),
                                      sorelle_test::PrivateXServer::clientSanitizerOptions()},
                                     elsewhere.path());
    const int status = child.waitForEnd(slowFrames);
    ASSERT_NE(status, -1) << "still running without its resources";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    const std::string log = contents(home / "log.txt");
    EXPECT_NE(log.find("cannot find its resources"), std::string::npos) << log;
    EXPECT_FALSE(x.mainWindow(child.pid()).has_value());
}

// The next line the child prints within `limit`, empty when none came.
std::string lineWithin(sorelle_test::ChildWithOutput& child, std::chrono::seconds limit)
{
    pollfd watched{child.output(), POLLIN, 0};
    const int milliseconds = int(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
    return ::poll(&watched, 1, milliseconds) == 1 ? child.readLine() : std::string();
}

// A record whose round the screen lock paused: a pause the user may have forgotten, which the program
// reminds of a minute after it starts (the shortest reminder the settings allow).
tessavin::SessionSnapshot keepLockPausedRound(const fs::path& record)
{
    const kit::Calendar calendar(kit::TimeZone::current());
    const kit::Date now = kit::SystemWallClock::shared().now();
    const double uptime = kit::SystemUptimeClock::shared().uptime();
    tessavin::SessionEngine engine(tessavin::SessionSnapshot(now, calendar), calendar);
    engine.start("写完这一页", "", "", now, uptime, tessavin::BiofeedbackCondition::off);
    engine.handleScreenLock(now, uptime, 0);
    engine.tick(now.addingTimeInterval(1), uptime + 1);
    fs::create_directories(record.parent_path());
    tessavin::SessionStore(
        record, [now] { return now; }, nullptr, calendar)
        .save(engine.snapshot());
    return engine.snapshot();
}

// The notification the installed program sends, as the desktop's notification service on
// its session bus receives it: named by the desktop entry, so the service shows our name and icon.
TEST_F(InstalledProgram, ItsNotificationsNameItsDesktopEntry)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    sorelle_test::ChildWithOutput bus("dbus-daemon", {"--session", "--print-address=1", "--nofork"});
    const std::string address = bus.readLine();
    ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
    const std::string busVariable = "DBUS_SESSION_BUS_ADDRESS=" + address;
    sorelle_test::ChildWithOutput service(
        "/usr/bin/python3", {std::string(SORELLE_SOURCE_DIR) + "/tests/helpers/notification_server.py"},
        {busVariable});
    ASSERT_EQ(service.readLine(), "ready");

    testing_support::TemporaryFolder home;
    const std::string suite = "org.sorelle.velmora.installed-test";
    {
        kit::Defaults defaults(suite, kit::Environment({{"HOME", home.path().string()},
                                                        {"XDG_CONFIG_HOME", (home / "config").string()}}));
        defaults.setBool("returnNotifications", true);
        defaults.setDouble("menuBarReminderMinutes", 1);
    }
    const auto record = keepLockPausedRound(home / "record/session.json");
    ASSERT_EQ(record.phase, tessavin::SessionPhase::paused);
    ASSERT_EQ(record.pauseCause, tessavin::PauseCause::screenLock);
    sorelle_test::SorelleChild child(
        installed("bin/sorelle"), home.path(), home / "log.txt",
        {"HOME=" + home.path().string(), "QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display(), busVariable,
         "VELMORA_DEFAULTS_SUITE=" + suite, "VELMORA_DATA_PATH=" + (home / "record/session.json").string(),
         "XDG_DATA_DIRS=" + (home / "no-data").string(),
         sorelle_test::PrivateXServer::clientSanitizerOptions()},
        elsewhere.path());

    // The service prints a line for each notification.
    const std::string shown = lineWithin(service, slowFrames * 2);
    ASSERT_FALSE(shown.empty()) << "no notification came\n" << contents(home / "log.txt");
    const kit::Json notification = kit::Json::parse(shown);
    EXPECT_EQ(notification["hints"].value("desktop-entry", ""), entryID) << shown;
    EXPECT_EQ(notification.value("icon", ""), entryID) << "the icon theme's name of the program's icon";
    EXPECT_EQ(notification.value("application", ""), "Sorelle") << shown;
    EXPECT_FALSE(notification.value("summary", "").empty()) << shown;
    child.terminate(SIGTERM);
}

// Every path under a folder, relative to it, files and folders alike.
std::vector<std::string> tree(const fs::path& top)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        paths.push_back(fs::relative(entry.path(), top).string() + (entry.is_directory() ? "/" : ""));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The user's scripts on a prefix that already holds other programs' files: uninstall takes away what install
// put down and the folders it made, and leaves everything that was there before.
TEST(InstallScripts, UninstallRemovesExactlyWhatInstallPutDown)
{
    testing_support::TemporaryFolder prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/applications");
    fs::create_directories(prefix / "share/icons/hicolor/48x48/apps");
    testing_support::TemporaryFolder::write(prefix / "bin/other", "#!/bin/sh\n");
    testing_support::TemporaryFolder::write(prefix / "share/applications/other.desktop", "[Desktop Entry]\n");
    testing_support::TemporaryFolder::write(prefix / "share/icons/hicolor/48x48/apps/other.png", "png");
    const auto before = tree(prefix.path());
    const std::string scripts = std::string(SORELLE_SOURCE_DIR) + "/scripts/";
    const std::string from = std::string("SORELLE_INSTALL_FROM=\"") + SORELLE_BUILD_DIR + "\" ";
    const std::string quiet = " > \"" + (prefix / "scripts-log.txt").string() + "\" 2>&1";
    const std::string at = " \"" + prefix.path().string() + "\"";

    ASSERT_EQ(std::system((from + "\"" + scripts + "install\"" + at + quiet).c_str()), 0)
        << contents(prefix / "scripts-log.txt");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/sorelle"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/48x48/apps/org.sorelle.velmora.app.png"));
    const std::string log = (prefix / "scripts-log.txt").string();
    fs::remove(log);
    ASSERT_EQ(std::system(("\"" + scripts + "uninstall\"" + at + quiet).c_str()), 0) << contents(log);
    fs::remove(log);
    EXPECT_EQ(tree(prefix.path()), before);
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/other"));
}

} // namespace
