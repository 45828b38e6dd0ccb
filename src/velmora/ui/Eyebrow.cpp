/*
 * Sets the caption styling on whatever view it is given, adding no padding or frame.
 */
#include "velmora/ui/Eyebrow.hpp"

#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View eyebrow(kit::View content)
{
    return content.font(kit::Font::system(11, kit::FontWeight::medium))
        .tracking(1.3)
        .foregroundColor(DazirTheme::muted());
}

} // namespace velmora
