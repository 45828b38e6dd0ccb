/*
 * Lays out the row of quick actions and reports clicks to its owner. The row's height decides how
 * many title lines fit, and that count goes to each button with its motion setting. Every button
 * is a component with its own hover flag and bounce count, and a click passes the tile to
 * `select`.
 */
#include "velmora/ui/StatusQuickTileRow.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirGlyph.hpp"
#include "velmora/ui/GlyphPressStyle.hpp"

#include <limits>

namespace velmora {
namespace {

// `lines`: how many lines of title the row's height leaves room for below the glyph.
kit::View quickTileButton(const StatusQuickTile& tile, int index, bool motion, int lines,
                          std::function<void()> action)
{
    using namespace kit;
    // The callback captures everything by value, since the references and locals of this function
    // end when it returns.
    return Component("StatusQuickTileButton", [tile, index, motion, lines, action](ViewContext& ctx) {
        (void)index;
        auto hovering = ctx.state<bool>("hovering", false);
        // A running count rather than a flag: each new value lets the glyph play again, so nothing
        // has to reset it.
        auto trigger = ctx.state<int>("trigger", 0);
        const bool reduce = ctx.environment().reduceMotion;
        const Color primary = ctx.environment().primaryColor();
        const Shape box = Shape::roundedRectangle(12, CornerStyle::continuous);
        // The unbounded maximum width lets the buttons share the row, and the content shape makes
        // the whole box answer the pointer, even where its ground is transparent.
        View label = VStack(HAlign::center, 5,
                            {DazirGlyph{tile.symbol, tile.hue, 36, true, std::nullopt, tile.motion,
                                        trigger.get(), false, motion && !reduce, false},
                             Text(tile.title)
                                 .font(Font::system(11, FontWeight::medium))
                                 .foregroundColor(primary)
                                 .multilineTextAlignment(TextAlignment::center)
                                 .lineLimit(lines)
                                 .minimumScaleFactor(0.8)
                                 .fixedSize(false, true)})
                         .frame(FrameBounds{.maxWidth = std::numeric_limits<double>::infinity()})
                         .padding(EdgeInsets{5, 2, 5, 2})
                         .background(box.fill(primary.opacity(hovering.get() ? 0.08 : 0)))
                         .contentShape(box);
        return Button(label, action)
            .buttonStyle(GlyphPressStyle{})
            .onHover([hovering, trigger, motion, reduce](bool inside) {
                // The hover ground follows the pointer even without motion; only the bounce waits
                // for motion to be on and reduced motion to be off. Leaving the tile does not
                // raise the count.
                hovering.set(inside);
                if (inside && motion && !reduce)
                    trigger.set(trigger.get() + 1);
            })
            .help(tile.title)
            .accessibilityLabel(tile.title);
    });
}

} // namespace

double StatusQuickTileRow::height() const
{
    // Both conditions must hold: five tiles in English give 92, but four in English, or five in
    // another language, give 78.
    return tiles.size() >= 5 && L10n::resolvedLanguage() == "en" ? 92 : 78;
}

kit::View StatusQuickTileRow::body() const
{
    using namespace kit;
    // The low row has room below the glyphs for one line of title: a second one would run into the
    // menu's next row, so there a long title shrinks, then ends in an ellipsis.
    const int lines = height() >= 92 ? 2 : 1;
    std::vector<View> buttons;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Each click handler owns copies of its tile and of `select`, so it does not refer back to
        // this row; with no `select` set, a click does nothing.
        const StatusQuickTile tile = tiles[i];
        auto chosen = select;
        // A disabled row also stops its glyphs' motion. The tile's id, not its place, identifies
        // the button, so ids should differ within a row.
        buttons.push_back(quickTileButton(tile, int(i), enabled && motion, lines, [chosen, tile] {
                              if (chosen)
                                  chosen(tile);
                          }).id(tile.id));
    }
    // The padding lies inside the fixed 344, leaving 320 for buttons and gaps: five tiles have
    // four gaps of 4, so an equal share is (320 - 16) / 5 = 60.8 each.
    return HStack(VAlign::top, 4, buttons)
        .padding(EdgeInsets{6, 12, 4, 12})
        .frame(344, height(), Alignment::top())
        .disabled(!enabled)
        .opacity(enabled ? 1 : 0.45);
}

} // namespace velmora
