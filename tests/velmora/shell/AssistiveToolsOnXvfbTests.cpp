// The program with the desktop's own assistive programs, on a private X server and session bus: the
// accessibility bus and registry (at-spi2-core) read by a pyatspi script as a screen reader reads the
// program, and the fcitx5 input method with its pinyin engine typed at through the server's own keyboard
// (xdotool). The script opens the settings sheet through the window's menu bar and toggles every switch
// through its action, the preferences changing each time; Chinese typed with the input method into the
// task field and the intent sheet lands in the saved record. Skipped where a program they need is missing.
// The kit's headers come before the bus helper's Qt header, whose keyword macros would rewrite them.
#include "helpers/XvfbProgram.hpp"
#include "kit/ui/Symbols.hpp"

#include "helpers/AssistiveSession.hpp"
#include "helpers/ChildWithOutput.hpp"
#include "helpers/PrivateXServer.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sorelle_test::ChildWithOutput;
using sorelle_test::eventually;
using sorelle_test::firstExisting;
using sorelle_test::ProgramOnX;
using sorelle_test::Ran;
using sorelle_test::run;
using sorelle_test::slowFrames;
using sorelle_test::XSide;

// The record file the program keeps in its data folder.
std::optional<fs::path> recordIn(const fs::path& data)
{
    if (!fs::exists(data))
        return std::nullopt;
    for (const auto& entry : fs::recursive_directory_iterator(data))
        if (entry.path().filename() == "session.json")
            return entry.path();
    return std::nullopt;
}

// A private X server and session bus with the accessibility bus on it; the program runs there with Qt's
// AT-SPI bridge on, and the script reads it as a screen reader would.
struct AssistiveToolsOnXvfb : testing::Test {
    sorelle_test::PrivateXServer server;
    std::optional<sorelle_test::AssistiveSession> assistive;
    std::optional<XSide> x;
    std::vector<std::string> session;

    void SetUp() override
    {
        if (server.display().empty())
            GTEST_SKIP() << "Xvfb is not installed";
        assistive.emplace(server.display());
        if (!assistive->missing().empty())
            GTEST_SKIP() << assistive->missing();
        x.emplace(server.display());
        ASSERT_TRUE(x->ok());
        session = assistive->session();
    }

    std::vector<std::string> programEnvironment(std::vector<std::string> more = {}) const
    {
        return assistive->programEnvironment(more);
    }
    // The program's main window, shown and given the keyboard as a window manager would.
    void showAndFocus(ProgramOnX& program)
    {
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(eventually([&] { return (window = x->mainWindow(program.child->pid())).has_value(); },
                               slowFrames))
            << program.log();
        x->focus(*window);
    }
    Ran script(const ProgramOnX& program, const std::vector<std::string>& steps)
    {
        return assistive->script(program.child->pid(), steps);
    }
};

TEST_F(AssistiveToolsOnXvfb, EverySwitchOfTheSettingsSheetTogglesThroughItsActionAndIsSaved)
{
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{40, 40, 1100, 700}, programEnvironment());
    ASSERT_NO_FATAL_FAILURE(showAndFocus(program));
    const fs::path preferences = program.home / "config";
    // The menu bar is in the tree with its menus: the script opens the sheet through it.
    const Ran ran = script(program, {"menu=设置…", "switches=" + preferences.string()});
    EXPECT_TRUE(ran.succeeded()) << ran.output << program.log();
    EXPECT_NE(ran.output.find("toggled 菜单栏发光"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("toggled 提示音"), std::string::npos) << ran.output;
    // The sheet is taller than the window: the rows below its fold are listed but not showing, and
    // each was brought into sight to be toggled.
    EXPECT_EQ(ran.output.find("offscreen 0\n"), std::string::npos) << ran.output;
}

TEST_F(AssistiveToolsOnXvfb, ChineseTypedWithAnInputMethodLandsInTheTaskAndTheIntention)
{
    const auto fcitx = firstExisting({"/usr/bin/fcitx5"});
    const auto xdotool = firstExisting({"/usr/bin/xdotool"});
    if (!fcitx || !xdotool)
        GTEST_SKIP() << "fcitx5 (with fcitx5-chinese-addons and fcitx5-frontend-qt6) or xdotool is missing";
    // The input method with the keyboard and pinyin, Ctrl+Space between them, in a folder of its own.
    testing_support::TemporaryFolder imHome;
    fs::create_directories(imHome / "config/fcitx5");
    std::ofstream(imHome / "config/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\n"
                                                       "DefaultIM=pinyin\n\n[Groups/0/Items/0]\n"
                                                       "Name=keyboard-us\nLayout=\n\n[Groups/0/Items/1]\n"
                                                       "Name=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n";
    std::vector<std::string> imSession = session;
    imSession.insert(imSession.end(),
                     {"HOME=" + imHome.path().string(), "XDG_CONFIG_HOME=" + (imHome / "config").string(),
                      "XDG_DATA_HOME=" + (imHome / "data").string()});
    ChildWithOutput method(*fcitx, {"--disable", "wayland,waylandim,notificationitem,kimpanel"}, imSession);
    // The method owns its bus name once it can serve programs.
    const auto serving = [&] {
        return run("dbus-send",
                   {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                    "org.freedesktop.DBus.NameHasOwner", "string:org.fcitx.Fcitx5"},
                   session)
                   .output.find("boolean true") != std::string::npos;
    };
    ASSERT_TRUE(eventually(serving, slowFrames)) << "fcitx5 never took its bus name";

    ProgramOnX program(server.display(), "zh_CN", kit::Rect{40, 40, 1100, 700},
                       programEnvironment({"QT_IM_MODULE=fcitx", "XMODIFIERS=@im=fcitx"}));
    ASSERT_NO_FATAL_FAILURE(showAndFocus(program));
    const auto keys = [&](std::vector<std::string> arguments) {
        const Ran ran = run(*xdotool, std::move(arguments), session);
        ASSERT_TRUE(ran.succeeded()) << ran.output;
    };
    // The task field, in today's panel the status line opens: the keys go to it, the method is switched on,
    // "nihao" and Space pick 你好, Return adds it.
    Ran ran = script(program, {"press=此刻 · 无需匆忙", "wait=再留一件小事", "focus=再留一件小事"});
    ASSERT_TRUE(ran.succeeded()) << ran.output << program.log();
    keys({"key", "--delay", "200", "ctrl+space"});
    keys({"type", "--delay", "120", "nihao"});
    keys({"key", "--delay", "200", "space", "Return"});
    const fs::path data = program.home / "data";
    const auto recorded = [&](const std::function<bool(const nlohmann::json&)>& holds) {
        return eventually(
            [&] {
                const auto file = recordIn(data);
                if (!file)
                    return false;
                const auto record = nlohmann::json::parse(sorelle_test::contents(*file), nullptr, false);
                return !record.is_discarded() && holds(record);
            },
            slowFrames);
    };
    EXPECT_TRUE(recorded([](const nlohmann::json& record) {
        for (const auto& task : record.value("tasks", nlohmann::json::array()))
            if (task.value("title", "") == "你好")
                return true;
        return false;
    })) << "the task field took what the method committed: "
        << sorelle_test::contents(recordIn(data).value_or(data / "none"));

    // The intent sheet opens with its title field focused (filled with the open task): all of it is
    // replaced by what the method commits, and Return starts the round.
    ran = script(program, {"press=开始今天的一件事", "wait=给现在，一个方向。"});
    ASSERT_TRUE(ran.succeeded()) << ran.output << program.log();
    keys({"key", "--delay", "200", "ctrl+a"});
    keys({"type", "--delay", "120", "nihao"});
    keys({"key", "--delay", "200", "space", "Return"});
    EXPECT_TRUE(recorded([](const nlohmann::json& record) {
        return record.value("intention", "") == "你好";
    })) << "the intention is what the method committed: "
        << sorelle_test::contents(recordIn(data).value_or(data / "none"));
}

// A screen reader reads each control by the words a person sees beside it: a text field by its title (its
// placeholder describes it), a stepper by its row's label with its number as its value, an icon button by
// its tooltip, a sheet by its heading; a choice says whether it is the one chosen, and nothing is named by
// a symbol's id. The tray's popup, a window of its own, is in the tree as well.
TEST_F(AssistiveToolsOnXvfb, ControlsAreReadByTheirLabelsChoicesByTheirStateAndTheTrayPopupIsInTheTree)
{
    // The desktop's tray on the session bus, so the program shows its planet there and a click opens it.
    sorelle_test::ChildWithOutput tray(
        "/usr/bin/python3", {std::string(SORELLE_SOURCE_DIR) + "/tests/helpers/status_notifier_watcher.py"},
        session);
    if (tray.readLine() != "ready")
        GTEST_SKIP() << "no tray watcher on the private bus (python3 with gi missing)";
    ProgramOnX program(server.display(), "zh_CN", kit::Rect{40, 40, 1100, 700}, programEnvironment());
    ASSERT_NO_FATAL_FAILURE(showAndFocus(program));
    std::string heard; // every script's output, for the names read
    const auto read = [&](const std::vector<std::string>& steps) {
        const Ran ran = script(program, steps);
        heard += ran.output;
        return ran;
    };
    const auto says = [](const Ran& ran, const std::string& line) {
        return ran.output.find(line + "\n") != std::string::npos;
    };

    Ran ran = read({"names", "press=此刻 · 无需匆忙", "wait=开始今天的一件事", "names",
                    "press=开始今天的一件事", "wait=给现在，一个方向。"});
    ASSERT_TRUE(ran.succeeded()) << ran.output << program.log();
    ran = read({"sheet=给现在，一个方向。"});
    EXPECT_TRUE(ran.succeeded()) << "the intent sheet is named by its heading: " << ran.output;
    ran = read({"describe=今天重要的一件事"});
    EXPECT_TRUE(says(ran, "described 今天重要的一件事 role=text description=例如：写完方案的第一部分 value=- "
                          "selected=0 checked=0"))
        << "the intention field is read by its title, its placeholder as its description: " << ran.output;
    // The round's lengths: the one chosen (the default 40 minutes) says so, and only it.
    ran = read({"describe=40 分钟", "describe=25 分钟"});
    EXPECT_TRUE(says(ran, "described 40 分钟 role=push button description= value=- selected=1 checked=0"))
        << "the chosen length says it is chosen: " << ran.output;
    EXPECT_TRUE(says(ran, "described 25 分钟 role=push button description= value=- selected=0 checked=0"))
        << ran.output;
    ran = read({"names", "press=关闭"});
    EXPECT_TRUE(says(ran, "named push button 关闭")) << "the sheet's close button is read by its tooltip";

    ran = read({"menu=设置…", "sheet=按自己的节奏。", "describe=工作一轮", "names"});
    EXPECT_TRUE(says(ran, "described 工作一轮 role=spin button description= value=40 selected=0 checked=0"))
        << "the stepper is read by its row's label, its minutes as its value: " << ran.output;
    EXPECT_TRUE(says(ran, "sheet 按自己的节奏。")) << ran.output;
    ran = read(
        {"press=关闭", "press=先休息一会儿", "sheet=先给自己几分钟。", "press=走一走", "describe=走一走"});
    EXPECT_TRUE(says(ran, "described 走一走 role=push button description= value=- selected=1 checked=0"))
        << "the rest chosen says it is chosen: " << ran.output;

    // A click on the planet in the tray: the desktop calls the item's Activate.
    const auto registered = tray.readLineWithin(slowFrames);
    ASSERT_TRUE(registered && registered->starts_with("registered ")) << program.log();
    const std::string item = registered->substr(std::string("registered ").size());
    const auto slash = item.find('/');
    const Ran clicked = run("dbus-send",
                            {"--session", "--type=method_call", "--dest=" + item.substr(0, slash),
                             slash == std::string::npos ? "/StatusNotifierItem" : item.substr(slash),
                             "org.kde.StatusNotifierItem.Activate", "int32:640", "int32:12"},
                            session);
    ASSERT_TRUE(clicked.succeeded()) << clicked.output;
    ran = read({"popup=设置…", "names"});
    EXPECT_TRUE(ran.succeeded()) << "the tray's popup is in the tree with its rows: " << ran.output;
    EXPECT_NE(ran.output.find("popup Sorelle"), std::string::npos)
        << "named as the tray names it: " << ran.output;

    // Nothing anywhere is read out by the id of the symbol it shows.
    std::istringstream lines(heard);
    for (std::string line; std::getline(lines, line);)
        for (const std::string& symbol : kit::Symbols::names())
            EXPECT_FALSE(line.starts_with("named ") && line.ends_with(" " + symbol)) << line;
}

// What comes by itself is said to a screen reader as it comes: the milestone toast and a line over the sea,
// through the window's notification; the line offers "收起这句话" by name, and taking it puts the line away.
// The program plays the two as its check scenes do (after a pause that lets the script start listening)
// and then holds.
TEST_F(AssistiveToolsOnXvfb, TheMilestoneAndASeaWordAreHeardAndTheLineGoesByItsNamedAction)
{
    testing_support::TemporaryFolder check;
    ProgramOnX program(
        server.display(), "zh_CN", kit::Rect{40, 40, 1100, 700},
        programEnvironment({"VELMORA_DEFAULTS_SUITE=org.sorelle.velmora.check.assistive",
                            "VELMORA_DATA_PATH=" + (check / "data/session.json").string(),
                            "VELMORA_ACCEPTANCE_DIR=" + (check / "shots").string(),
                            "VELMORA_ACCEPTANCE_SCENES=wait-8,collection-announcement-sample,words",
                            "VELMORA_ACCEPTANCE_HOLD=1"}));
    // The script listens from the program's launch on: the two come eight seconds after it, however long
    // the window then takes to show and the script to start on a loaded machine.
    auto listening = std::async(std::launch::async, [&] {
        return script(program, {"hear=2", "act=收起这句话", "gone=收起这句话"});
    });
    showAndFocus(program);
    const Ran ran = listening.get();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ran.succeeded()) << ran.output << program.log();
    std::vector<std::string> heard;
    std::string actedOn;
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("heard "))
            heard.push_back(line.substr(6));
        if (line.starts_with("acted 收起这句话 on "))
            actedOn = line.substr(std::string("acted 收起这句话 on ").size());
    }
    ASSERT_EQ(heard.size(), 2u) << ran.output;
    EXPECT_TRUE(heard[0].starts_with("一件旅程纪念：")) << "the featured milestone first: " << heard[0];
    EXPECT_GT(heard[0].size(), std::string("一件旅程纪念：").size()) << heard[0];
    EXPECT_FALSE(actedOn.empty()) << ran.output;
    EXPECT_EQ(heard[1], actedOn) << "the line is said as its label reads";
}

} // namespace
