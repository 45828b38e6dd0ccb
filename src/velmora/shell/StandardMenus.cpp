#include "velmora/shell/StandardMenus.hpp"

#include "velmora/l10n/L10n.hpp"

#include <array>

namespace velmora::StandardMenus {

namespace {

struct Entry {
    const char* key;
    const char* action;
    const char* shortcut;
};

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
        const std::string action = entry.action;
        bar.addItem(*menu, {L10n::text(entry.key), action, entry.shortcut, nullptr,
                            [perform, action] { perform(action); }});
    }
    return menu;
}

void addTopLevel(kit::MainMenu& bar, const std::shared_ptr<kit::MainMenu::Menu>& menu)
{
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
    addTopLevel(bar, menuOf(bar, "Sorelle", applicationEntries, perform));
    addTopLevel(bar, menuOf(bar, "编辑", editEntries, perform));
    addTopLevel(bar, menuOf(bar, "显示", viewEntries, perform));
    bar.windowsMenu = menuOf(bar, "窗口", windowEntries, perform);
    addTopLevel(bar, bar.windowsMenu);
    bar.helpMenu = menuOf(bar, "帮助", helpEntries, perform);
    // No help book ships with the program yet.
    bar.helpMenu->items.front()->enabled = false;
    addTopLevel(bar, bar.helpMenu);
}

std::optional<kit::KeyEvent> editKey(const std::string& action)
{
    const kit::Modifiers command{.command = true};
    if (action == "undo:") {
        return kit::KeyEvent(kit::Key::character, "z", command);
    }
    if (action == "redo:") {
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
        return kit::KeyEvent(kit::Key::deleteForward);
    }
    return std::nullopt;
}

} // namespace velmora::StandardMenus
