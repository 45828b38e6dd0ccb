#include "velmora/viewkit/ShortcutHint.hpp"

#include "velmora/l10n/L10n.hpp"

namespace velmora::ShortcutHint {

namespace {

// The macOS modifier glyphs in the order a shortcut writes them, with their Linux names in the order
// Linux writes them (Ctrl first).
struct Modifier {
    std::string_view glyph;
    std::string_view name;
};
constexpr Modifier modifiers[] = {{"⌃", "Ctrl+"}, {"⌘", "Ctrl+"}, {"⌥", "Alt+"}, {"⇧", "Shift+"}};

// Reads a run of modifier glyphs at `at`; the Linux spelling, or empty when none starts there.
std::string modifierRun(std::string_view text, std::size_t& at)
{
    bool ctrl = false, alt = false, shift = false, any = false;
    for (bool matched = true; matched;) {
        matched = false;
        for (const auto& m : modifiers) {
            if (text.substr(at).starts_with(m.glyph)) {
                at += m.glyph.size();
                ctrl |= m.name == "Ctrl+";
                alt |= m.name == "Alt+";
                shift |= m.name == "Shift+";
                matched = any = true;
            }
        }
    }
    if (!any) {
        return {};
    }
    return std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "");
}

} // namespace

std::string linuxKeys(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::string run = modifierRun(text, at);
        if (run.empty()) {
            out += text[at++];
        } else {
            out += run;
        }
    }
    return out;
}

std::string text(std::string_view key)
{
    return linuxKeys(L10n::text(key));
}

} // namespace velmora::ShortcutHint
