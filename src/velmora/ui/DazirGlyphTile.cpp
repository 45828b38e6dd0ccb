/*
 * Assembles clickable icon tiles with hover, press and entrance behaviour. A tile passes its item
 * and a label builder to the shared component, which fetches the states, lets the builder draw the
 * label from them, and wraps it in the button that changes those states. The trigger counter links
 * the two halves: the button raises it and the glyph receives it.
 */
#include "velmora/ui/DazirGlyphTile.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/GlyphPressStyle.hpp"

namespace velmora {

// Staggers the entrance by position: index 0 starts at once, index 4 after 0.14.
double glyphTileEntranceDelay(int index)
{
    return index * 0.035;
}

// A tile that is not a switch has no value to announce, which differs from being off.
std::string glyphTileAccessibilityValue(const std::optional<bool>& isOn)
{
    if (!isOn)
        return {};
    return *isOn ? L10n::text("开") : L10n::text("关");
}

// Motion needs both the caller's wish and an environment that does not ask for reduced motion.
GlyphTileStates GlyphTileStates::of(kit::ViewContext& ctx, bool motion)
{
    return {ctx.state<bool>("hovering", false), ctx.state<int>("trigger", 0), ctx.state<bool>("shown", false),
            motion && !ctx.environment().reduceMotion, &ctx.host()};
}

kit::View glyphTileButton(kit::View label, const GlyphTileItem& item, const GlyphTileStates& states,
                          int index, double hoverLift, const std::string& hint)
{
    using namespace kit;
    // The handles are copied so the callbacks can keep them after the states object is gone.
    const kit::State<bool> hovering = states.hovering;
    const kit::State<int> trigger = states.trigger;
    const kit::State<bool> shown = states.shown;
    const bool moving = states.moving;
    kit::ViewHost* host = states.host;
    auto action = item.action;
    // The offset adds two parts: a lift while hovered and 7 downwards until shown. With a lift of
    // 1.5, a hovered tile not yet shown sits at 5.5.
    View button = Button(label,
                         [moving, trigger, action] {
                             if (moving)
                                 trigger.set(trigger.get() + 1);
                             if (action)
                                 action();
                         })
                      .buttonStyle(GlyphPressStyle{})
                      .offset(0, (hovering.get() && moving ? -hoverLift : 0) + (shown.get() ? 0 : 7))
                      .opacity(shown.get() ? 1 : 0);
    // Bound to the hover value, so this spring answers hovering; without motion the change is
    // immediate.
    if (hoverLift > 0) {
        button = button.animation(moving ? std::optional(Animation::spring(0.28, 0.72)) : std::nullopt,
                                  hovering.get());
    }
    return button
        .onHover([hovering, trigger, moving](bool inside) {
            hovering.set(inside);
            if (inside && moving)
                trigger.set(trigger.get() + 1);
        })
        .onAppear([shown, moving, host, index] {
            // Both branches end with the tile shown, otherwise it would stay at opacity 0. One
            // already shown does not repeat its entrance.
            if (moving && !shown.get()) {
                host->withAnimation(Animation::spring(0.42, 0.82).delay(glyphTileEntranceDelay(index)),
                                    [&] { shown.set(true); });
            } else {
                shown.set(true);
            }
        })
        .help(item.help.empty() ? item.title : item.help)
        .accessibilityLabel(item.title)
        .accessibilityHint(hint)
        .accessibilityValue(glyphTileAccessibilityValue(item.isOn));
}

// The label is a builder, not a finished view, because it must be drawn anew from the current
// states on each pass.
kit::View glyphTileComponent(std::string name, const GlyphTileItem& item, bool motion, int index,
                             double hoverLift, std::string hint, GlyphTileLabel label)
{
    return kit::Component(
        std::move(name), [item, motion, index, hoverLift, hint, label](kit::ViewContext& ctx) {
            const GlyphTileStates states = GlyphTileStates::of(ctx, motion);
            const kit::Shape box = kit::Shape::roundedRectangle(14, kit::CornerStyle::continuous);
            return glyphTileButton(label(states, box), item, states, index, hoverLift, hint);
        });
}

kit::View DazirGlyphTile::body() const
{
    using namespace kit;
    const DazirGlyphTile tile = *this;
    return glyphTileComponent(
        "DazirGlyphTile", item, motion, index, 1.5, item.help,
        [tile](const GlyphTileStates& states, const Shape& box) {
            const GlyphTileItem& item = tile.item;
            const bool hovering = states.hovering.get();
            // A tile without a switch state is lit but not live; a switch is both when on and
            // neither when off.
            return VStack(HAlign::center, 7,
                          {DazirGlyph{item.symbol, item.hue, tile.glyphSize, item.isOn.value_or(true),
                                      item.isOn, item.motion, states.trigger.get(), item.isOn == true,
                                      states.moving, item.opensPage},
                           Text(item.title)
                               .font(Font::system(11, FontWeight::medium))
                               .foregroundColor(DazirTheme::paper().opacity(hovering ? 1 : 0.86))
                               .lineLimit(1)
                               .minimumScaleFactor(0.72)})
                .frame(tile.width, std::nullopt)
                .padding(EdgeInsets{7, 0, 7, 0})
                .background(box.fill(Color::white(hovering ? 0.055 : 0)))
                .contentShape(box);
        });
}

} // namespace velmora
