/*
 * Supplies the default drawing of the menu-bar light, a planet dot with an optional title beside
 * it.
 */
#include "velmora/settings/MenuBarPreviewLight.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>

namespace velmora {

// Reads only isActive and intensity from the look. An empty title leaves just the dot, and digits
// of equal width keep a changing number from shifting the layout.
kit::View MenuBarPreviewLight::image(const std::string& title, const Look& look) const
{
    using namespace kit;
    // The glow is 0 when inactive and otherwise clamped to 0…1, so the halo's opacity runs from
    // 0.25 to 0.80; an active intensity of 0.5 gives 0.525.
    const double glow = look.isActive ? std::clamp(look.intensity, 0.0, 1.0) : 0;
    const View planet =
        ZStack({Shape::circle().fill(DazirTheme::sea().opacity(0.25 + 0.55 * glow)).frame(14, 14),
                Shape::circle().fill(DazirTheme::paper()).frame(8, 8)})
            .frame(16, 16);
    const View label = title.empty() ? EmptyView()
                                     : Text(title)
                                           .font(Font::system(13, FontWeight::medium))
                                           .monospacedDigit()
                                           .foregroundColor(Color::white())
                                           .fixedSize();
    return HStack(VAlign::center, 6, {planet, label}).frame(std::nullopt, 22);
}

} // namespace velmora
