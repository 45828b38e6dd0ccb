/*
 * Draws the round header button and handles its press. The look is built from the open binding,
 * while the press goes through a static function that needs only the model and that binding.
 */
#include "velmora/tools/ShellToolsButton.hpp"

#include "kit/desktop/HeldModifiers.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

namespace {

// The tooltip keeps its key with the Mac's Option glyph; here the key is Alt.
std::string tooltip()
{
    std::string text = L10n::text("更多 · 按住 ⌥ 显示开发工具");
    // Replacement uses the glyph's length in bytes, as it takes more than one in UTF-8. The search
    // resumes at the inserted text, and the loop ends because "Alt" does not contain the glyph.
    const std::string option = "⌥";
    for (auto at = text.find(option); at != std::string::npos; at = text.find(option, at)) {
        text.replace(at, option.size(), "Alt");
    }
    return text;
}

} // namespace

void ShellToolsButton::press(AppModel& model, const kit::Binding<bool>& isOpen)
{
    if (kit::HeldModifiers::current().option) {
        // Set before the toggle, so a panel opened by this press already finds the developer tools
        // revealed.
        model.developerToolsRevealedThisLaunch = true;
    }
    isOpen.set(!isOpen.get());
}

kit::View ShellToolsButton::body() const
{
    const bool open = isOpen.get();
    kit::View label = kit::SymbolImage("ellipsis")
                          .font(kit::Font::system(15))
                          .foregroundColor(open ? DazirTheme::sea() : DazirTheme::paper().opacity(0.8))
                          .frame(38, 38)
                          .background(kit::Shape::circle().fill(open ? DazirTheme::sea().opacity(0.12)
                                                                     : kit::Color::white(0.025)))
                          .contentShape(kit::Shape::circle());
    // The action copies the pointer and the binding instead of this view. The model must not be
    // null and must outlive the button.
    AppModel* m = model;
    const kit::Binding<bool> flag = isOpen;
    return kit::Button(label, [m, flag] { press(*m, flag); })
        .buttonStyle(kit::PlainButtonStyle())
        .focused(focused)
        .help(tooltip())
        .accessibilityLabel(L10n::text("更多工具"))
        .accessibilityIdentifier("moreTools");
}

} // namespace velmora
