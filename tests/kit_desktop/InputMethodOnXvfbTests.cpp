// Chinese typed into the kit's own text fields through a real input method:
// fcitx5 with its pinyin engine and its Qt 6 front end, on a private X server
// and session bus, typed at through the server's own keyboard (xdotool). The
// window takes the keyboard with no field focused, as a window usually does;
// Tab then gives the keys to one field and then to the other, and in each
// "nihao" with Space commits 你好. The method reads whether the focused input
// takes text when Qt tells it the input changed: a field the window focuses
// by itself, inside its one widget, must tell it, or every key passes through
// as typed. A screen reader then reads each field over AT-SPI (pyatspi) as the
// person hears it: named by its label, the text the method committed with the
// caret after it, the placeholder as its description. Skipped where a program
// it needs is missing.
#include "helpers/AssistiveSession.hpp"
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "TestPaths.hpp"

namespace {

namespace fs = std::filesystem;
using sorelle_test::ChildWithOutput;
using sorelle_test::firstExisting;
using sorelle_test::Ran;
using sorelle_test::run;

// The next line the probe prints about the field `name`, without the name; empty when it ended first.
std::string nextTextOf(ChildWithOutput& probe, const std::string& name)
{
    for (std::string line = probe.readLine(); !line.empty(); line = probe.readLine())
        if (line.starts_with(name + "="))
            return line.substr(name.size() + 1);
    return {};
}

} // namespace

TEST(InputMethodOnXvfb, PinyinCommitsChineseIntoEachFieldTheKeysMoveTo)
{
    sorelle_test::PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    // The session bus carries the accessibility bus too, so a screen reader finds the probe.
    sorelle_test::AssistiveSession assistive(server.display());
    if (!assistive.missing().empty())
        GTEST_SKIP() << assistive.missing();
    const auto fcitx = firstExisting({"/usr/bin/fcitx5"});
    const auto xdotool = firstExisting({"/usr/bin/xdotool"});
    const auto frontEnd = firstExisting(
        {"/usr/lib/x86_64-linux-gnu/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so",
         "/usr/lib/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so"});
    if (!fcitx || !xdotool || !frontEnd || !fs::exists("/usr/share/fcitx5/inputmethod/pinyin.conf"))
        GTEST_SKIP() << "needs fcitx5, fcitx5-chinese-addons, fcitx5-frontend-qt6 and xdotool";

    const std::vector<std::string> session = assistive.session();
    // The method with the keyboard and pinyin, Ctrl+Space between them, in a folder of its own.
    testing_support::TemporaryFolder home;
    fs::create_directories(home / "config/fcitx5");
    std::ofstream(home / "config/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                                     "DefaultIM=pinyin\n\n[Groups/0/Items/0]\n"
                                                     "Name=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\n"
                                                     "Name=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n";
    std::vector<std::string> methodSession = session;
    methodSession.insert(methodSession.end(),
                         {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                          "XDG_DATA_HOME=" + (home / "data").string(),
                          "XDG_RUNTIME_DIR=" + home.path().string()});
    ChildWithOutput method(*fcitx, {"--disable", "wayland,waylandim,notificationitem,kimpanel"},
                           methodSession);
    // The method serves programs once it owns its bus name.
    bool serving = false;
    for (int i = 0; i < 600 && !serving; ++i) {
        serving = run("dbus-send",
                      {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                       "org.freedesktop.DBus.NameHasOwner", "string:org.fcitx.Fcitx5"},
                      session)
                      .output.find("boolean true") != std::string::npos;
        if (!serving)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(serving) << "fcitx5 never took its bus name";

    const std::vector<std::string> probeSession =
        assistive.programEnvironment({"QT_QPA_PLATFORM=xcb", "QT_IM_MODULE=fcitx", "XMODIFIERS=@im=fcitx",
                                      sorelle_test::PrivateXServer::clientSanitizerOptions()});
    ChildWithOutput probe(SORELLE_TEXT_INPUT_PROBE, {"300"}, probeSession);
    ASSERT_EQ(probe.readLine(), "ready");
    const auto keys = [&](std::vector<std::string> arguments) {
        const Ran ran = run(*xdotool, std::move(arguments), session);
        ASSERT_TRUE(ran.succeeded()) << ran.output;
    };
    // The window takes the keyboard (as a window manager gives it) with no field focused.
    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window =
            run(*xdotool, {"search", "--onlyvisible", "--pid", std::to_string(probe.pid())}, session).output;
        if (window.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(window.empty()) << "the probe's window never showed";
    keys({"windowfocus", "--sync", window.substr(0, window.find('\n'))});

    // The method loads pinyin when it is first chosen, which on a busy machine takes a while: keys typed
    // before it is ready would reach the field as plain letters. It tells the field's input context when
    // the method in use changes; a monitor on the bus reads that signal.
    ChildWithOutput monitor(
        "dbus-monitor",
        {"--session", "type='signal',interface='org.fcitx.Fcitx.InputContext1',member='CurrentIM'"}, session);
    ASSERT_NE(monitor.readLine(), "") << "dbus-monitor did not start";
    keys({"key", "--delay", "300", "Tab", "ctrl+space"});
    // Ctrl+Space switches between the keyboard and pinyin; the method tells each change, and the keyboard
    // once as the field takes the focus. On a loaded machine a press can come before the field's input
    // context exists and switch nothing: after 30 s of silence with pinyin not told, it is pressed again,
    // until pinyin is told or three minutes pass.
    bool pinyin = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!pinyin && std::chrono::steady_clock::now() < giveUp) {
        const auto line = monitor.readLineWithin(std::chrono::seconds(30));
        if (line && line->empty())
            break; // the monitor ended
        if (line)
            pinyin = line->find("\"pinyin\"") != std::string::npos;
        else
            keys({"key", "ctrl+space"});
    }
    monitor.stop();
    ASSERT_TRUE(pinyin) << "the method never switched to pinyin";
    keys({"type", "--delay", "150", "nihao"});
    keys({"key", "--delay", "300", "space"});
    EXPECT_EQ(nextTextOf(probe, "任务"), "你好") << "the first field took what the method committed";
    // What a screen reader reads of the field that has the keys: the committed text, the caret after it.
    const Ran task = assistive.script(probe.pid(), {"read=任务"});
    EXPECT_TRUE(task.succeeded()) << task.output;
    EXPECT_NE(task.output.find("read 任务 text=你好 caret=2 selections=0 description=例如：任务的第一步"),
              std::string::npos)
        << task.output;

    keys({"key", "--delay", "300", "Tab"});
    keys({"type", "--delay", "150", "nihao"});
    keys({"key", "--delay", "300", "space"});
    EXPECT_EQ(nextTextOf(probe, "意图"), "你好") << "so did the field the keys moved to";
    const Ran both = assistive.script(probe.pid(), {"read=任务", "read=意图"});
    EXPECT_TRUE(both.succeeded()) << both.output;
    EXPECT_NE(both.output.find("read 任务 text=你好 caret=2 selections=0"), std::string::npos)
        << "a field without the keys reads its caret at its end\n"
        << both.output;
    EXPECT_NE(both.output.find("read 意图 text=你好 caret=2 selections=0 description=例如：意图的第一步"),
              std::string::npos)
        << both.output;
}
