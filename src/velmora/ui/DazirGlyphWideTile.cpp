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
        auto hovering = ctx.state<bool>("hovering", false);
        auto trigger = ctx.state<int>("trigger", 0);
        auto shown = ctx.state<bool>("shown", false);
        const bool moving = tile.motion && !ctx.environment().reduceMotion;
        ViewHost* host = &ctx.host();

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

        auto action = item.action;
        return Button(label,
                      [moving, trigger, action] {
                          if (moving)
                              trigger.set(trigger.get() + 1);
                          if (action)
                              action();
                      })
            .buttonStyle(GlyphPressStyle{})
            .offset(0, shown.get() ? 0 : 7)
            .opacity(shown.get() ? 1 : 0)
            .onHover([hovering, trigger, moving](bool inside) {
                hovering.set(inside);
                if (inside && moving)
                    trigger.set(trigger.get() + 1);
            })
            .onAppear([shown, moving, host, index = tile.index] {
                if (moving && !shown.get()) {
                    host->withAnimation(Animation::spring(0.42, 0.82).delay(glyphTileEntranceDelay(index)),
                                        [&] { shown.set(true); });
                } else {
                    shown.set(true);
                }
            })
            .help(item.help.empty() ? item.title : item.help)
            .accessibilityLabel(item.title)
            .accessibilityHint(tile.subtitle)
            .accessibilityValue(glyphTileAccessibilityValue(item.isOn));
    });
}

} // namespace velmora
