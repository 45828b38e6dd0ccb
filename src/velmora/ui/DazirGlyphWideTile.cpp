/*
 * Draws the row-shaped launcher tile by passing its look to the shared glyph tile component. The
 * component supplies the states and the rounded box; the callback here reads the bounce count, the
 * moving flag and the hover flag from them and returns the row.
 */
#include "velmora/ui/DazirGlyphWideTile.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirGlyphTile.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/GlyphSwitch.hpp"

namespace velmora {

kit::View DazirGlyphWideTile::body() const
{
    using namespace kit;
    // The label may be drawn after body() has returned, so the callback holds a copy of the whole
    // tile; a captured `this` could outlive a temporary tile.
    const DazirGlyphWideTile tile = *this;
    // The 0 is the hover lift: this tile brightens under the pointer but does not rise.
    return glyphTileComponent(
        "DazirGlyphWideTile", item, motion, index, 0, subtitle,
        [tile](const GlyphTileStates& states, const Shape& box) {
            const GlyphTileItem& item = tile.item;
            // `item.isOn == true` is false for both "off" and "none", while the switch further
            // down asks only whether a value exists, so an item that is off still shows its
            // switch.
            return HStack(VAlign::center, 12,
                          {DazirGlyph{item.symbol, item.hue, 36, true, std::nullopt, item.motion,
                                      states.trigger.get(), item.isOn == true, states.moving, false},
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
                .background(box.fill(Color::white(states.hovering.get() ? 0.07 : 0.035)))
                .overlay(box.strokeBorder(DazirTheme::line(), 1))
                .contentShape(box);
        });
}

} // namespace velmora
