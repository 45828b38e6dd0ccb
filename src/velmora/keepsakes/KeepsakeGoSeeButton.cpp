/*
 * Builds the eye-marked button that runs the caller's action; it knows no keepsake id, so whoever
 * places it binds the id into the action first.
 */
#include "velmora/keepsakes/KeepsakeGoSeeButton.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View KeepsakeGoSeeButton::body() const
{
    return kit::Button(kit::Label(L10n::text("去看看"), "eye"), action)
        .buttonStyle(kit::PlainButtonStyle())
        .font(kit::Font::system(11, kit::FontWeight::medium))
        .foregroundColor(DazirTheme::sea())
        .help(L10n::text("在海上看看这件信物"))
        .accessibilityIdentifier("keepsakeGoSee");
}

} // namespace velmora
