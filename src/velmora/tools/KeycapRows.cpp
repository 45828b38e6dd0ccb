/*
 * Draws the rows of keycaps as plain bordered text, with no action attached. `lit` alone selects
 * the bright or the dim look, and the view is rebuilt from it with no state of its own.
 */
#include "velmora/tools/KeycapRows.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirHue.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View KeycapRows::body() const
{
    // One shape serves both the fill and the border, so their corners match.
    const auto square = kit::Shape::roundedRectangle(6, kit::CornerStyle::continuous);
    std::vector<kit::View> lines;
    // Counted by index because the second row alone is indented.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<kit::View> caps;
        for (const auto& key : rows[r]) {
            kit::View fill = lit ? square.fill(DazirHue::instrument.gradient()).opacity(0.75)
                                 : square.fill(kit::Color::white(0.05));
            caps.push_back(
                kit::Text(key)
                    .font(kit::Font::system(11, kit::FontWeight::medium, kit::FontDesign::monospaced))
                    .foregroundColor(lit ? DazirTheme::paper() : DazirTheme::muted())
                    .frame(23, 23)
                    .background(fill)
                    .overlay(square.strokeBorder(kit::Color::white(lit ? 0.3 : 0.08), 0.7)));
        }
        // The lower row sits a little to the right, as on a keyboard.
        lines.push_back(kit::HStack(kit::VAlign::center, 4, std::move(caps))
                            .padding(kit::EdgeInsets{0, r == 1 ? 12.0 : 0.0, 0, 0}));
    }
    // The wide frame centres the rows in the page; hiding them from accessibility spares a screen
    // reader a run of single letters.
    return kit::VStack(kit::HAlign::center, 5, std::move(lines))
        .frame(kit::FrameBounds{.maxWidth = 1e9})
        .accessibilityHidden(true);
}

} // namespace velmora
