#include "velmora/ui/DazirGlyphWideTile.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/GlyphPressStyle.hpp"
#include "velmora/ui/GlyphSwitch.hpp"

namespace velmora {

kit::View DazirGlyphWideTile::body() const
{
    using namespace kit;
    const DazirGlyphWideTile tile = *this;
    return Component("DazirGlyphWideTile", [tile](ViewContext& ctx) {
        const GlyphTileItem& item = tile.item;
        const GlyphTileStates states = GlyphTileStates::of(ctx, tile.motion);
        const auto& hovering = states.hovering;
        const auto& trigger = states.trigger;
        const bool moving = states.moving;

        const Shape box = Shape::roundedRectangle(14, CornerStyle::continuous);
        View label = HStack(VAlign::center, 12,
                            {DazirGlyph{item.symbol, item.hue, 36, true, std::nullopt, item.motion,
                                        trigger.get(), item.isOn == true, moving, false},
                             VStack(HAlign::leading, 2,
                                    {Text(item.title)
                                         .font(Font::system(13, FontWeight::medium))
                                         .foregroundColor(DazirTheme::paper()),
                                     Text(tile.subtitle)
                                         .font(Font::system(11))
                                         .foregroundColor(DazirTheme::muted())
                                         .lineLimit(1)}),
                             Spacer(8),
                             item.isOn ? View(GlyphSwitch{*item.isOn, item.hue})
                                             .scaleEffect(1.25)
                                             .padding(EdgeInsets{0, 0, 0, 4})
                                       : EmptyView()})
                         .padding(EdgeInsets{9, 10, 9, 10})
                         .background(box.fill(Color::white(hovering.get() ? 0.07 : 0.035)))
                         .overlay(box.strokeBorder(DazirTheme::line(), 1))
                         .contentShape(box);

        return glyphTileButton(label, item, states, tile.index, 0, tile.subtitle);
    });
}

} // namespace velmora
