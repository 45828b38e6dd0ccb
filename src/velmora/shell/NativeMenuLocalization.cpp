/*
 * Recognises the bar's standard menus and items by action string, by menu pointer or by title, and
 * writes their titles in the current language. Signals from the bar lead to scheduleRefresh, which
 * folds a burst of requests into one posted job. That job, or the opening of a first menu, calls
 * refresh, which walks the top level and hands each recognised submenu to the recursive update.
 * The set of open menus and the three flags decide together whether a request runs, waits or is
 * dropped. The Chinese titles double as lookup keys for L10n.
 */
#include "velmora/shell/NativeMenuLocalization.hpp"

#include "velmora/l10n/L10n.hpp"

#include <array>
#include <utility>

namespace velmora {

namespace {

using Menu = kit::MainMenu::Menu;

constexpr std::array<const char*, 4> standardRoots{"编辑", "显示", "窗口", "帮助"};

constexpr std::array<const char*, 35> containers{
    "服务",           "自动填充",     "语音",       "拼写和语法",   "替换",           "转换",
    "字体",           "文字方向",     "填充",       "居中",         "移动与调整大小", "二等分",
    "左侧",           "右侧",         "顶部",       "底部",         "四等分",         "左上",
    "右上",           "左下",         "右下",       "排列",         "左侧与右侧",     "左侧与四等分",
    "右侧与左侧",     "右侧与四等分", "顶部与底部", "顶部与四等分", "底部与顶部",     "底部与四等分",
    "恢复上一个大小", "全屏幕平铺",   "屏幕左侧",   "屏幕右侧",     "从组中移除窗口"};

// An action must match a name here exactly, colon included. toggleFullScreen: is absent because
// its title depends on the window's state; update handles it separately.
constexpr std::array<std::pair<const char*, const char*>, 28> actions{{
    {"orderFrontStandardAboutPanel:", "关于Sorelle"},
    {"terminate:", "退出Sorelle"},
    {"hide:", "隐藏Sorelle"},
    {"hideOtherApplications:", "隐藏其他"},
    {"unhideAllApplications:", "显示全部"},
    {"undo:", "撤销"},
    {"redo:", "重做"},
    {"cut:", "剪切"},
    {"copy:", "拷贝"},
    {"paste:", "粘贴"},
    {"pasteAsPlainText:", "粘贴并匹配样式"},
    {"selectAll:", "全选"},
    {"delete:", "删除"},
    {"performMiniaturize:", "最小化"},
    {"performZoom:", "缩放窗口"},
    {"arrangeInFront:", "前置全部窗口"},
    {"closeAll:", "全部关闭"},
    {"miniaturizeAll:", "全部最小化"},
    {"zoomAll:", "全部缩放"},
    {"alternateArrangeInFront:", "排在前面"},
    {"performClose:", "关闭"},
    {"toggleSidebar:", "切换边栏"},
    {"toggleToolbarShown:", "切换工具栏"},
    {"startSpeaking:", "开始朗读"},
    {"stopSpeaking:", "停止朗读"},
    {"orderFrontCharacterPalette:", "表情与符号"},
    {"showHelp:", "Sorelle帮助"},
    {"startDictation:", "开始听写"},
}};

// The result points at a string literal, so it stays valid; null means the action has no fixed
// title.
const char* actionKey(const std::string& action)
{
    for (const auto& [name, key] : actions) {
        if (action == name) {
            return key;
        }
    }
    return nullptr;
}

} // namespace

NativeMenuLocalization::NativeMenuLocalization(Environment environment) : environment_(std::move(environment))
{
}

void NativeMenuLocalization::install()
{
    // The stored subscriptions double as the mark that install has run.
    if (!observers_.empty()) {
        return;
    }
    kit::MainMenu& menu = *environment_.menu;
    observers_.push_back(menu.itemAdded.subscribe([this](const Menu* added) {
        if (environment_.menu->contains(added)) {
            scheduleRefresh();
        }
    }));
    observers_.push_back(menu.trackingBegan.subscribe([this](const Menu* m) { trackingBegan(m); }));
    observers_.push_back(menu.trackingEnded.subscribe([this](const Menu* m) { trackingEnded(m); }));
    scheduleRefresh();
}

void NativeMenuLocalization::trackingBegan(const Menu* menu)
{
    if (!environment_.menu->contains(menu)) {
        return;
    }
    // The first menu to open shows relabelled at once.
    if (trackingMenus_.empty()) {
        refresh(menu);
    }
    // Recorded only after the refresh above, which would turn back if the set already had a
    // member.
    trackingMenus_.insert(menu);
}

void NativeMenuLocalization::trackingEnded(const Menu* menu)
{
    // With a menu and its submenu open the set holds two; closing the submenu leaves one and posts
    // nothing, closing the other empties it and posts the kept request. A menu that was never
    // recorded erases nothing and is ignored.
    if (trackingMenus_.erase(menu) != 0 && trackingMenus_.empty() && needsRefresh_) {
        scheduleRefresh();
    }
}

void NativeMenuLocalization::scheduleRefresh()
{
    // Signals raised by the pass's own changes must not ask for another pass.
    if (refreshing_) {
        return;
    }
    // Set before the early return, so that trackingEnded finds the request once the last menu
    // closes.
    needsRefresh_ = true;
    if (!trackingMenus_.empty() || scheduled_) {
        return;
    }
    scheduled_ = true;
    environment_.post([this] {
        scheduled_ = false;
        // A menu may have opened since the job was posted. The request then stays set, and
        // trackingEnded posts it again.
        if (trackingMenus_.empty()) {
            needsRefresh_ = false;
            refresh(nullptr);
        }
    });
}

void NativeMenuLocalization::refresh(const Menu* target)
{
    kit::MainMenu& bar = *environment_.menu;
    if (refreshing_ || (target && !bar.contains(target))) {
        return;
    }
    if (!trackingMenus_.empty()) {
        needsRefresh_ = true;
        return;
    }
    refreshing_ = true;
    ++passes_;
    bool changed = false;
    Menu& root = bar.root();
    for (std::size_t position = 0; position < root.items.size(); ++position) {
        kit::MainMenu::Item& item = *root.items[position];
        // Without a target, or with the root as target, each submenu qualifies; otherwise only a
        // branch holding the target does.
        if (!item.submenu || (target && target != &root && !kit::MainMenu::contains(*item.submenu, target))) {
            continue;
        }
        std::optional<std::string> key;
        // Position and pointer are tested before titles, so these menus are found even when their
        // present title is in neither Chinese nor English.
        if (position == 0) {
            key = "Sorelle";
        } else if (item.submenu == bar.windowsMenu) {
            key = "窗口";
        } else if (item.submenu == bar.helpMenu) {
            key = "帮助";
        } else {
            key = NativeMenuLocalization::key(item.submenu->title, standardRoots);
            if (!key) {
                key = NativeMenuLocalization::key(item.title, standardRoots);
            }
        }
        if (!key) {
            continue;
        }
        const std::string text = L10n::text(*key);
        // The |= does not short-circuit, so later titles are still written once one has changed.
        changed |= setTitle(item.title, text);
        changed |= setTitle(item.submenu->title, text);
        changed |= update(*item.submenu);
    }
    // Cleared before the announcement, so a refresh requested in answer to it is not dropped.
    refreshing_ = false;
    if (changed) {
        bar.titlesChanged();
    }
}

bool NativeMenuLocalization::update(Menu& menu)
{
    bool changed = false;
    for (const auto& item : menu.items) {
        if (const char* key = actionKey(item->action)) {
            changed |= setTitle(item->title, L10n::text(key));
        }
        if (item->action == "toggleFullScreen:") {
            // Without the callback the window counts as not full screen.
            const bool full = environment_.mainWindowFullScreen && environment_.mainWindowFullScreen();
            changed |= setTitle(item->title, L10n::text(full ? "退出全屏幕" : "进入全屏幕"));
        }
        if (item->submenu) {
            std::optional<std::string> key = NativeMenuLocalization::key(item->submenu->title, containers);
            if (!key) {
                key = NativeMenuLocalization::key(item->title, containers);
            }
            if (key) {
                const std::string text = L10n::text(*key);
                changed |= setTitle(item->title, text);
                changed |= setTitle(item->submenu->title, text);
            }
            // The desktop's Services menu is its own; only its title is ours.
            if (item->submenu != environment_.menu->servicesMenu) {
                // Submenus with unrecognised titles are entered too, since they may hold items
                // with known actions.
                changed |= update(*item->submenu);
            }
        }
    }
    return changed;
}

std::optional<std::string> NativeMenuLocalization::key(std::string_view title,
                                                       std::span<const char* const> keys)
{
    const L10n::Catalog& english = L10n::catalog();
    // Keys are tried in order, so the first wins if two share an English text. For the title "显示"
    // among standardRoots, "编辑" fails both tests unless its English entry equals it, then "显示"
    // matches itself.
    for (const char* key : keys) {
        if (title == key) {
            return std::string(key);
        }
        const auto entry = english.find(std::string_view(key));
        if (entry != english.end() && entry->second == title) {
            return std::string(key);
        }
    }
    return std::nullopt;
}

bool NativeMenuLocalization::setTitle(std::string& title, const std::string& text)
{
    if (title == text) {
        return false;
    }
    title = text;
    return true;
}

} // namespace velmora
