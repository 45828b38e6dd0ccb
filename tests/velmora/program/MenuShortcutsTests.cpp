// Every key the menu bar shows beside an item does what the item does, pressed on the keyboard: the
// program on the real Qt backend (its menu bar, its window commands), driven by real Qt key events sent
// to the main window, one case per row of the menus.
#include "kit/desktop/Application.hpp"
#include "support/doubles/ManualClock.hpp"
#include "support/doubles/HeadlessSystemEvents.hpp"
#include "kit/desktop/qt/QtInputDriver.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_desktop/QtStage.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "support/doubles/ScriptedWorkspace.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/program/SorelleProgram.hpp"
#include "velmora/shell/MainWindowScene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using velmora::SorelleProgram;

// The program on the Qt backend with the desktop's window commands and its menu bar; its clocks and
// record are the test's own, and the desktop's other applications a scripted workspace.
struct QtProgram {
    kit_harness::Language language{"zh_CN.UTF-8", velmora::L10n::catalog()};
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::ManualClock> clock;
    std::shared_ptr<kit::ScriptedWorkspace> workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    std::unique_ptr<kit::Application> app = kit_stage::makeQtApplication();
    std::unique_ptr<SorelleProgram> program;
    std::unique_ptr<kit::QtInputDriver> input;

    QtProgram()
    {
        const kit::Calendar calendar = records_test::calendarIn("Europe/Berlin");
        clock = std::make_shared<kit::ManualClock>(records_test::local(calendar, 2025, 3, 1, 10), 100);
        kit::MainQueue::shared().drain();
        velmora::SorelleServices s;
        s.application = app.get();
        // The test run's own variables, as the program started from this shell would see them.
        s.environment = kit::Environment::process();
        s.wallClock = clock;
        s.uptimeClock = clock;
        s.calendar = calendar;
        s.defaults = std::make_shared<kit::Defaults>("shortcut-tests", folder / "config");
        s.recordURL = folder / "data/session.json";
        s.randomWord = [] { return std::uint64_t{41}; };
        s.writer.now = [c = clock] { return c->now(); };
        s.writer.calendar = calendar;
        s.writer.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        s.systemEvents = std::make_shared<kit::HeadlessSystemEvents>();
        s.notifications = std::make_shared<kit::InMemoryNotificationCenter>(*clock);
        s.workspace = workspace;
        // A desktop with a tray: closing hides the window.
        s.trayShown = true;
        s.raiseWindow = kit::QtWindowCommands::raise;
        s.windowAction = kit::QtWindowCommands::perform;
        s.isFullScreen = kit::QtWindowCommands::isFullScreen;
        s.showMainMenu = [](kit::MainMenu& menu, int window) -> std::shared_ptr<void> {
            return kit::showQtMainMenu(menu, window);
        };
        program = std::make_unique<SorelleProgram>(std::move(s));
        workspace->launch({"org.other.Editor", 2000, "Editor"});
        window().show();
        input = std::make_unique<kit::QtInputDriver>(window());
        update();
    }
    ~QtProgram()
    {
        input.reset();
        program->stop();
        program.reset();
        kit::MainQueue::shared().drain();
    }

    velmora::AppModel& model() { return program->model(); }
    kit::Window& window() { return program->mainWindow().window(); }
    kit::ViewHost& host() { return window().host(); }
    void update()
    {
        kit::MainQueue::shared().drain();
        host().update();
        host().update();
    }
    // The task list's entry field, clicked into after the status line opens today's panel, with `text`
    // typed.
    void typeIntoTaskField(const std::string& text)
    {
        update();
        const auto status = host().find(kit::ViewQuery::byIdentifier("shellStatusLine"));
        ASSERT_TRUE(status) << "the idle window shows its status line";
        input->move(status->frame.center());
        input->click(status->frame.center());
        update();
        const auto field = host().find(kit::ViewQuery::byRole(kit::Role::textField));
        ASSERT_TRUE(field) << "the idle window shows the task list's entry field";
        input->move(field->frame.center());
        input->click(field->frame.center());
        input->type(text);
        update();
    }
    std::string taskField()
    {
        update();
        const auto field = host().find(kit::ViewQuery::byRole(kit::Role::textField));
        return field ? field->value : "(no field)";
    }
};

// Mac key codes of the keys the menus name.
constexpr std::uint16_t keyA = 0, keyC = 8, keyV = 9, keyX = 7, keyZ = 6, keyH = 4, keyQ = 12, keyW = 13,
                        keyM = 46, keyL = 37, keyComma = 43, keyZero = 29, keyReturn = 36, keyEnd = 119,
                        keyF11 = 103;
constexpr kit::Modifiers ctrl{.command = true};
constexpr kit::Modifiers ctrlShift{.command = true, .shift = true};
constexpr kit::Modifiers ctrlAlt{.command = true, .option = true};

struct Press {
    std::uint16_t key;
    const char* text;
    kit::Modifiers modifiers;
};

// One row of the menus: the key it shows, what to do first, the key pressed, and what must follow.
struct Row {
    const char* action;
    const char* shown;
    Press press;
    std::function<void(QtProgram&)> before;
    std::function<bool(QtProgram&)> done;
};

const std::vector<Row>& rows()
{
    const auto nothing = [](QtProgram&) {};
    const auto typed = [](QtProgram& p) { p.typeIntoTaskField("abc"); };
    const auto press = [](QtProgram& p, std::uint16_t key, const char* text, kit::Modifiers m) {
        p.input->key(key, text, m);
        p.update();
    };
    static const std::vector<Row> table{
        {"showSettings:",
         "Ctrl+,",
         {keyComma, ",", ctrl},
         nothing,
         [](QtProgram& p) { return p.model().showSettings.get(); }},
        {"hide:",
         "Ctrl+H",
         {keyH, "h", ctrl},
         nothing,
         [](QtProgram& p) { return p.workspace->hidden() == std::vector<int>{1000}; }},
        {"hideOtherApplications:",
         "Ctrl+Alt+H",
         {keyH, "h", ctrlAlt},
         nothing,
         [](QtProgram& p) { return p.workspace->hidden() == std::vector<int>{2000}; }},
        {"terminate:",
         "Ctrl+Q",
         {keyQ, "q", ctrl},
         nothing,
         [](QtProgram& p) { return p.model().isPreparingToExit.get(); }},
        {"undo:", "Ctrl+Z", {keyZ, "z", ctrl}, typed, [](QtProgram& p) { return p.taskField().size() < 3; }},
        {"redo:",
         "Ctrl+Shift+Z",
         {keyZ, "Z", ctrlShift},
         [press](QtProgram& p) {
             p.typeIntoTaskField("abc");
             press(p, keyZ, "z", ctrl);
         },
         [](QtProgram& p) { return p.taskField() == "abc"; }},
        {"cut:",
         "Ctrl+X",
         {keyX, "x", ctrl},
         [press](QtProgram& p) {
             p.typeIntoTaskField("abc");
             press(p, keyA, "a", ctrl);
         },
         [](QtProgram& p) { return p.taskField().empty(); }},
        {"copy:",
         "Ctrl+C",
         {keyC, "c", ctrl},
         [press](QtProgram& p) {
             p.typeIntoTaskField("abc");
             press(p, keyA, "a", ctrl);
         },
         [press](QtProgram& p) {
             press(p, keyEnd, "", {});
             press(p, keyV, "v", ctrl);
             return p.taskField() == "abcabc";
         }},
        {"paste:",
         "Ctrl+V",
         {keyV, "v", ctrl},
         [press](QtProgram& p) {
             p.typeIntoTaskField("abc");
             press(p, keyA, "a", ctrl);
             press(p, keyC, "c", ctrl);
             press(p, keyEnd, "", {});
         },
         [](QtProgram& p) { return p.taskField() == "abcabc"; }},
        {"selectAll:",
         "Ctrl+A",
         {keyA, "a", ctrl},
         typed,
         [](QtProgram& p) {
             p.input->type("x");
             return p.taskField() == "x";
         }},
        {"toggleFullScreen:",
         "F11",
         {keyF11, "", {}},
         nothing,
         [](QtProgram& p) { return kit::QtWindowCommands::isFullScreen(p.window()); }},
        {"performMiniaturize:",
         "Ctrl+M",
         {keyM, "m", ctrl},
         nothing,
         [](QtProgram& p) { return p.window().isMinimized(); }},
        {"performClose:",
         "Ctrl+W",
         {keyW, "w", ctrl},
         nothing,
         [](QtProgram& p) { return !p.window().isVisible(); }},
        {"velmora.startRound",
         "Ctrl+Return",
         {keyReturn, "\r", ctrl},
         nothing,
         [](QtProgram& p) { return p.model().showIntent.get(); }},
        {"velmora.toggleInterface",
         "Ctrl+Shift+H",
         {keyH, "H", ctrlShift},
         nothing,
         [](QtProgram& p) { return p.model().hideInterface.get(); }},
        {"velmora.resetView",
         "Ctrl+0",
         {keyZero, "0", ctrl},
         nothing,
         [](QtProgram& p) { return p.model().cameraResetToken.get() == 1; }},
        {"velmora.lab",
         "Ctrl+L",
         {keyL, "l", ctrl},
         nothing,
         [](QtProgram& p) { return p.model().showLab.get(); }},
    };
    return table;
}

// Every item of the bar that shows a key, by action, with the key it shows.
std::map<std::string, std::string> shownKeys(const kit::MainMenu& bar)
{
    std::map<std::string, std::string> keys;
    std::vector<const kit::MainMenu::Menu*> pending{&bar.root()};
    while (!pending.empty()) {
        const kit::MainMenu::Menu* menu = pending.back();
        pending.pop_back();
        for (const auto& item : menu->items) {
            if (!item->shortcut.empty()) {
                keys[item->action] = item->shortcut;
            }
            if (item->submenu) {
                pending.push_back(item->submenu.get());
            }
        }
    }
    return keys;
}

TEST(MenuShortcuts, EveryKeyTheMenusShowHasARowHere)
{
    QtProgram program;
    std::map<std::string, std::string> tested;
    for (const Row& row : rows()) {
        tested[row.action] = row.shown;
    }
    EXPECT_EQ(shownKeys(program.program->mainMenu()), tested);
}

TEST(MenuShortcuts, EveryKeyTheMenusShowWorksFromTheKeyboard)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.action);
        QtProgram program;
        row.before(program);
        program.input->key(row.press.key, row.press.text, row.press.modifiers);
        program.update();
        EXPECT_TRUE(row.done(program)) << row.shown;
    }
}

} // namespace
