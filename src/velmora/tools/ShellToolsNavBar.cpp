/*
 * Assembles the bar in one pass: the back button, glyph, title and spacer come first, the
 * information button is added only for a non-empty text, and a hairline is laid over the finished
 * row. Leaving the page is up to the callback it is given.
 */
#include "velmora/tools/ShellToolsNavBar.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirInfoButton.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View ShellToolsNavBar::body() const
{
    // The button shows only a chevron, so this text supplies both its tooltip and its accessible
    // name.
    const std::string backText = L10n::text("返回");
    kit::View backLabel = kit::SymbolImage("chevron.left")
                              .font(kit::Font::system(13, kit::FontWeight::semibold))
                              .foregroundColor(DazirTheme::sea())
                              .frame(26, 26)
                              .contentShape(kit::Shape::rectangle());
    std::vector<kit::View> row{
        kit::Button(backLabel, back)
            .buttonStyle(kit::PlainButtonStyle())
            .help(backText)
            .accessibilityLabel(backText),
        DazirGlyph{.symbol = symbol, .hue = hue, .size = 24, .lit = true, .animates = false},
        kit::Text(title)
            .font(kit::Font::system(15, kit::FontWeight::medium))
            .foregroundColor(DazirTheme::paper()),
        kit::Spacer(8),
    };
    if (!info.empty()) {
        row.push_back(DazirInfoButton{info});
    }
    // Only the height is fixed, at 1. Being an overlay added after the padding, the line sits on
    // the bar's outer bottom edge and adds nothing to its height.
    kit::View hairline = kit::Shape::rectangle().fill(DazirTheme::line()).frame(std::nullopt, 1);
    return kit::HStack(kit::VAlign::center, 8, std::move(row))
        .padding(kit::EdgeInsets{9, 12, 9, 12})
        .overlay(hairline, kit::Alignment::bottom());
}

} // namespace velmora
