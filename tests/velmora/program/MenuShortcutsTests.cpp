// Every key the menu bar shows beside an item does what the item does, pressed on the keyboard: the
// program on the real Qt backend (its menu bar, its window commands), driven by real Qt key events sent
// to the main window, one case per row of the menus.
#include "QtProgram.hpp"
#include "kit/desktop/qt/QtWindowCommands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using program_test::QtProgram;

// Mac key codes of the keys the menus name.
constexpr std::uint16_t keyA = 0, keyC = 8, keyV = 9, keyX = 7, keyZ = 6, keyH = 4, keyQ = 12, keyW = 13,
                        keyM = 46, keyL = 37, keyComma = 43, keyZero = 29, keyReturn = 36, keyEnd = 119,
                        keyF11 = 103;
// The menus write this modifier as Ctrl, but the kit carries it in the command flag, so a row
// shown as "Ctrl+Z" is pressed with command set.
constexpr kit::Modifiers ctrl{.command = true};
constexpr kit::Modifiers ctrlShift{.command = true, .shift = true};
constexpr kit::Modifiers ctrlAlt{.command = true, .option = true};

struct Press {
    std::uint16_t key;
    // The characters the key event carries, which follow the modifiers: Z sends "z" with Ctrl but
    // "Z" with Ctrl+Shift, and End and F11 send an empty string.
    const char* text;
    kit::Modifiers modifiers;
};

// One row of the menus: the key it shows, what to do first, the key pressed, and what must follow.
struct Row {
    // Must equal the menu item's action string and be unique in the table, because the first test
    // collects the rows in a map keyed by it.
    const char* action;
    // Compared character by character with the item's shortcut text; it does not drive the key
    // press, so a changed shortcut needs both this and the press edited.
    const char* shown;
    Press press;
    std::function<void(QtProgram&)> before;
    // May press further keys itself when the result only shows through another command, as the
    // copy row does by pasting.
    std::function<bool(QtProgram&)> done;
};

const std::vector<Row>& rows()
{
    const auto nothing = [](QtProgram&) {};
    const auto typed = [](QtProgram& p) { p.typeIntoTaskField("abc"); };
    // Updates after each key, so that the next key in a sequence meets the result of the one
    // before.
    const auto press = [](QtProgram& p, std::uint16_t key, const char* text, kit::Modifiers m) {
        p.input->key(key, text, m);
        p.update();
    };
    // Built on the first call and kept for the whole run, so the rows capture the helper lambdas
    // by value; a reference to one would dangle once this call returns.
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
             // Redo needs something undone first; its check then expects the whole "abc" back.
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
             // End drops the selection, so the paste appends and "abc" becomes "abcabc". Pasted
             // over the selection, the field would still read "abc", the same as if nothing had
             // been copied.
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
             // Typing replaces a selection: with everything selected "abc" becomes "x", while
             // without it the old letters would remain beside the new one.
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
    // Walks the menu tree with a stack instead of recursion. The pointers are borrowed from the
    // bar, which must stay unchanged during the walk.
    std::vector<const kit::MainMenu::Menu*> pending{&bar.root()};
    while (!pending.empty()) {
        const kit::MainMenu::Menu* menu = pending.back();
        pending.pop_back();
        for (const auto& item : menu->items) {
            if (!item->shortcut.empty()) {
                // One key is kept per action: if two items share an action, the one visited later
                // overwrites the earlier.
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
    // Equality works both ways: a menu key without a row, a row whose item is gone, and a
    // differing shortcut text each fail.
    EXPECT_EQ(shownKeys(program.program->mainMenu()), tested);
}

TEST(MenuShortcuts, EveryKeyTheMenusShowWorksFromTheKeyboard)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.action);
        // A new program for each row, since rows leave lasting changes such as a closed window or
        // a started exit.
        QtProgram program;
        row.before(program);
        program.input->key(row.press.key, row.press.text, row.press.modifiers);
        program.update();
        EXPECT_TRUE(row.done(program)) << row.shown;
    }
}

} // namespace
