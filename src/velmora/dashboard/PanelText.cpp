/*
 * Builds the styled texts the round panels repeat. caption looks its key up in L10n, whereas
 * headline and body show what they are given, so callers translate fixed wording first and pass
 * the user's own words unchanged.
 */
#include "velmora/dashboard/PanelText.hpp"

#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/Eyebrow.hpp"

namespace velmora::PanelText {

kit::View caption(std::string_view key)
{
    return kit::Text(L10n::text(key)).modifier(eyebrow);
}

kit::View headline(const std::string& text, double size)
{
    return kit::Text(text)
        .font(DazirTheme::displayFont(size))
        .lineSpacing(8)
        .foregroundColor(DazirTheme::paper())
        .fixedSize(false, true);
}

kit::View body(const std::string& text, double size, double lineSpacing, kit::Color color)
{
    return kit::Text(text)
        .font(kit::Font::system(size))
        .lineSpacing(lineSpacing)
        .foregroundColor(color)
        .fixedSize(false, true);
}

} // namespace velmora::PanelText
