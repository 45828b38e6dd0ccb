/*
 * Builds the standard menus and translates between key presses and action strings. Each row made
 * by build calls perform with its action; actionForKey finds the action for a window or view key,
 * and editKey goes the other way, from an edit action to the key press for it. The shortcut texts
 * in the entries are only handed to the rows, while matching uses windowKeys, so a changed window
 * or view shortcut must be changed in both. Titles are resolved when build runs.
 */
#include "velmora/shell/StandardMenus.hpp"

#include "velmora/l10n/L10n.hpp"

#include <array>
#include <cctype>
#include <cstdint>

namespace velmora::StandardMenus {

namespace {

// An empty shortcut means the row shows no key.
struct Entry {
    const char* key;
    const char* action;
    const char* shortcut;
};

// The key a window or view item answers: a letter with Ctrl, or a key without characters by its physical
// key code (F11 is the Mac's key 103).
struct KeyEquivalent {
    const char* action;
    kit::Key key;
    // Lower case, because answers folds the typed letter before comparing; 0 where the key code
    // decides.
    char character;
    std::optional<std::uint16_t> keyCode;
    kit::Modifiers modifiers;
};

constexpr std::uint16_t functionKey11 = 103;

// The keys of the Window and View items, as their rows show them. The Edit items' keys stay with the
// focused view (a text field cuts, copies and undoes by itself); the application's items are the
// commands' own.
constexpr std::array<KeyEquivalent, 3> windowKeys{{
    {"performMiniaturize:", kit::Key::character, 'm', std::nullopt, {.command = true}},
    {"performClose:", kit::Key::character, 'w', std::nullopt, {.command = true}},
    {"toggleFullScreen:", kit::Key::other, 0, functionKey11, {}},
}};

bool answers(const KeyEquivalent& equivalent, const kit::KeyEvent& event)
{
    // A held key acts once, and modifiers must match exactly: Ctrl+Shift+M does not minimize.
    if (event.isRepeat || event.modifiers != equivalent.modifiers) {
        return false;
    }
    if (equivalent.keyCode) {
        return event.keyCode == equivalent.keyCode;
    }
    // The length is checked before the first byte is read, which also rules out letters of several
    // bytes. The cast is needed because tolower is undefined for negative values. "M" folds to 'm'
    // and matches.
    return event.key == equivalent.key && event.text.size() == 1 &&
           std::tolower(static_cast<unsigned char>(event.text[0])) == equivalent.character;
}

// Each action here has its counterpart in editKey; a new row needs one there too if it is to yield
// a key press.
constexpr std::array<Entry, 7> editEntries{{
    {"撤销", "undo:", "Ctrl+Z"},
    {"重做", "redo:", "Ctrl+Shift+Z"},
    {"剪切", "cut:", "Ctrl+X"},
    {"拷贝", "copy:", "Ctrl+C"},
    {"粘贴", "paste:", "Ctrl+V"},
    {"删除", "delete:", ""},
    {"全选", "selectAll:", "Ctrl+A"},
}};

constexpr std::array<Entry, 4> windowEntries{{
    {"最小化", "performMiniaturize:", "Ctrl+M"},
    {"缩放窗口", "performZoom:", ""},
    {"关闭", "performClose:", "Ctrl+W"},
    {"前置全部窗口", "arrangeInFront:", ""},
}};

template <std::size_t N>
std::shared_ptr<kit::MainMenu::Menu> menuOf(kit::MainMenu& bar, const char* titleKey,
                                            const std::array<Entry, N>& entries,
                                            const std::function<void(const std::string&)>& perform)
{
    auto menu = kit::MainMenu::makeMenu(L10n::text(titleKey));
    for (const Entry& entry : entries) {
        // The callback captures its own copies of the string and of perform, so it stays valid
        // after build returns.
        const std::string action = entry.action;
        bar.addItem(*menu, {L10n::text(entry.key), action, entry.shortcut, nullptr,
                            [perform, action] { perform(action); }});
    }
    return menu;
}

void addTopLevel(kit::MainMenu& bar, const std::shared_ptr<kit::MainMenu::Menu>& menu)
{
    // The bar's row takes its title from the submenu and has neither action nor callback of its
    // own.
    bar.addItem(bar.root(), {menu->title, "", "", menu, {}});
}

} // namespace

void build(kit::MainMenu& bar, const std::function<void(const std::string& action)>& perform)
{
    constexpr std::array<Entry, 6> applicationEntries{{
        {"关于Sorelle", "orderFrontStandardAboutPanel:", ""},
        {"设置…", "showSettings:", "Ctrl+,"},
        {"隐藏Sorelle", "hide:", "Ctrl+H"},
        {"隐藏其他", "hideOtherApplications:", "Ctrl+Alt+H"},
        {"显示全部", "unhideAllApplications:", ""},
        {"退出Sorelle", "terminate:", "Ctrl+Q"},
    }};
    constexpr std::array<Entry, 1> viewEntries{{{"进入全屏幕", "toggleFullScreen:", "F11"}}};
    constexpr std::array<Entry, 1> helpEntries{{{"Sorelle帮助", "showHelp:", ""}}};
    // The application menu must come first, as NativeMenuLocalization takes position 0 for it.
    addTopLevel(bar, menuOf(bar, "Sorelle", applicationEntries, perform));
    addTopLevel(bar, menuOf(bar, "编辑", editEntries, perform));
    addTopLevel(bar, menuOf(bar, "显示", viewEntries, perform));
    // The window and help menus are also stored on the bar, where NativeMenuLocalization
    // recognises them by pointer instead of by title.
    bar.windowsMenu = menuOf(bar, "窗口", windowEntries, perform);
    addTopLevel(bar, bar.windowsMenu);
    bar.helpMenu = menuOf(bar, "帮助", helpEntries, perform);
    // No help book ships with the program yet.
    bar.helpMenu->items.front()->enabled = false;
    addTopLevel(bar, bar.helpMenu);
}

std::optional<std::string> actionForKey(const kit::KeyEvent& event)
{
    // Ctrl+W fails the first row on its letter and matches the second, giving "performClose:". A
    // key that matches no row yields no action.
    for (const KeyEquivalent& equivalent : windowKeys) {
        if (answers(equivalent, event)) {
            return std::string(equivalent.action);
        }
    }
    return std::nullopt;
}

std::optional<kit::KeyEvent> editKey(const std::string& action)
{
    const kit::Modifiers command{.command = true};
    if (action == "undo:") {
        return kit::KeyEvent(kit::Key::character, "z", command);
    }
    if (action == "redo:") {
        // Shift travels in the modifiers, so the letter stays lower case as for undo.
        return kit::KeyEvent(kit::Key::character, "z", kit::Modifiers{.command = true, .shift = true});
    }
    if (action == "cut:") {
        return kit::KeyEvent(kit::Key::character, "x", command);
    }
    if (action == "copy:") {
        return kit::KeyEvent(kit::Key::character, "c", command);
    }
    if (action == "paste:") {
        return kit::KeyEvent(kit::Key::character, "v", command);
    }
    if (action == "selectAll:") {
        return kit::KeyEvent(kit::Key::character, "a", command);
    }
    if (action == "delete:") {
        // Delete is a key of its own, with no letter and no modifier.
        return kit::KeyEvent(kit::Key::deleteForward);
    }
    return std::nullopt;
}

} // namespace velmora::StandardMenus
