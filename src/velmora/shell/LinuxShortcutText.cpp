/*
 * Rewrites Mac key glyphs in a text by running an ordered table of replacements over a copy of it,
 * so "⇧⌘K" becomes "Ctrl+Shift+K".
 */
#include "velmora/shell/LinuxShortcutText.hpp"

#include <array>
#include <utility>

namespace velmora::LinuxShortcutText {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement is not scanned again; `from`
    // must not be empty, or the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

std::string shown(std::string_view translated)
{
    // Longer glyph runs first, so "⇧⌘" is not read as a lone "⌘".
    static const std::array<std::pair<std::string_view, std::string_view>, 4> glyphs{{
        {"⇧⌘", "Ctrl+Shift+"},
        {"⌥⌘", "Ctrl+Alt+"},
        {"⌘", "Ctrl+"},
        {"⇧", "Shift+"},
    }};
    std::string text(translated);
    for (const auto& [from, to] : glyphs) {
        replaceAll(text, from, to);
    }
    return text;
}

} // namespace velmora::LinuxShortcutText
