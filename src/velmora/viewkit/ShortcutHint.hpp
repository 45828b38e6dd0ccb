#pragma once

#include <string>
#include <string_view>

namespace velmora::ShortcutHint {

/// A tooltip that names a menu shortcut, translated by its key and shown with the keys a Linux
/// desktop uses: the Command key is Ctrl and the modifiers are spelled out ("⇧⌘H" → "Ctrl+Shift+H",
/// "⌘0" → "Ctrl+0"). Text without such a shortcut is returned as translated.
std::string text(std::string_view key);
/// The same rewriting on a text already translated.
std::string linuxKeys(std::string_view text);

} // namespace velmora::ShortcutHint
