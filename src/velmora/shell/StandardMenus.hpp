#pragma once

#include "kit/desktop/MainMenu.hpp"
#include "kit/ui/Input.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora::StandardMenus {

/// Builds what the desktop would give an application, in the application language (the localization
/// keeps it in step): the application menu with "关于Sorelle", "设置…", "隐藏Sorelle", "隐藏其他", "显示全部"
/// and "退出Sorelle" (their actions are the application's commands), Edit (Undo, Redo, Cut, Copy, Paste,
/// Delete, Select All), View (full screen), Window (Minimize, Zoom, Close, Bring All to Front) and Help.
/// Items the desktop has no counterpart for here (Services, Speech, Dictation, Emoji & Symbols, window
/// tiling) are not made. Each item runs `perform` with its action name.
void build(kit::MainMenu& menu, const std::function<void(const std::string& action)>& perform);

/// The Window or View item whose key `event` is (Ctrl+M, Ctrl+W, F11): the desktop only shows the keys
/// beside the items, so the window's keys reach the items through here.
std::optional<std::string> actionForKey(const kit::KeyEvent& event);

/// The key press an Edit item stands for, handed to the focused view (a text field undoes, copies …).
std::optional<kit::KeyEvent> editKey(const std::string& action);

} // namespace velmora::StandardMenus
