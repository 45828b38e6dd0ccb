#pragma once

#include <string>
#include <string_view>

namespace velmora::LinuxShortcutText {

/// A translated text that names Mac key glyphs, shown with the keys this desktop uses: Command is Ctrl
/// here, Shift is spelled out. The translation key itself keeps its glyphs.
std::string shown(std::string_view translated);

} // namespace velmora::LinuxShortcutText
