/*
 * Styles the text rows of the signal-chain page; both kinds may narrow in width but keep their
 * full height, so that a long sentence wraps instead of being cut, and neither keeps any state.
 */
#include "velmora/lab/MuseSignalDiagnosticsLine.hpp"

#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora::diagnostics {

kit::View line(std::string text, double size, std::optional<kit::Color> colour, kit::FontWeight weight)
{
    kit::View view = kit::Text(std::move(text)).font(kit::Font::system(size, weight)).fixedSize(false, true);
    return colour ? view.foregroundColor(*colour) : view;
}

kit::View mono(std::string text, double size)
{
    return kit::Text(std::move(text))
        .font(kit::Font::system(size, kit::FontWeight::regular, kit::FontDesign::monospaced))
        .foregroundColor(DazirTheme::muted())
        .fixedSize(false, true);
}

} // namespace velmora::diagnostics
