/*
 * Draws the weather presets as a grid of three rows by three and writes the pressed one to the
 * bound selection. On each build the grid reads the binding once, marks the tile whose preset
 * equals it and gives every tile an action that sets the binding. A tile takes its symbol, title,
 * hue and effect from WeatherPresetPresentation and keeps only hover state and an effect counter
 * itself. The selection therefore lives with the binding's owner, and a press shows up through the
 * next build.
 */
#include "velmora/tools/WeatherPresetGrid.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "velmora/tools/WeatherPresetPresentation.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/GlyphSymbolEffect.hpp"

namespace velmora {

namespace {

using tessavin::WorldWeatherPreset;
namespace look = WeatherPresetPresentation;

// One cell of the grid. It is told whether it is selected and never decides that itself.
struct WeatherPresetTile {
    WorldWeatherPreset preset;
    bool selected = false;
    int index = 0;
    bool motion = true;
    std::function<void()> action;

    kit::View body() const
    {
        const WeatherPresetTile tile = *this;
        return kit::Component("WeatherPresetTile", [tile](kit::ViewContext& context) {
            auto hovering = context.state<bool>("hovering", false);
            // A counter, not a flag, so that every event yields a new value for the glyph effect:
            // entering the tile takes it from 0 to 1, and a click then takes it to 2.
            auto trigger = context.state<int>("trigger", 0);
            // Either the caller's setting or the system's reduced motion is enough to stop the
            // glyph effect, the hover growth and the spring.
            const bool animated = tile.motion && !context.environment().reduceMotion;
            const DazirHue hue = look::glyphHue(tile.preset);
            const auto shape = kit::Shape::roundedRectangle(13, kit::CornerStyle::continuous);
            kit::View glyph = GlyphSymbolEffect{look::effect(tile.preset), trigger.get(), false, animated}(
                kit::SymbolImage(look::symbol(tile.preset))
                    .font(kit::Font::system(19, kit::FontWeight::semibold))
                    .symbolRenderingMode(kit::SymbolRenderingMode::hierarchical)
                    .foregroundColor(hue.lightColor())
                    .frame(std::nullopt, 22));
            // A long title stays on one line and may shrink to three quarters of its size, from 11
            // to 8.25 points, before it is truncated.
            kit::View title = kit::Text(look::glyphTitle(tile.preset))
                                  .font(kit::Font::system(11, tile.selected ? kit::FontWeight::semibold
                                                                            : kit::FontWeight::medium))
                                  .foregroundColor(DazirTheme::paper().opacity(tile.selected ? 1 : 0.82))
                                  .lineLimit(1)
                                  .minimumScaleFactor(0.75);
            // Selection is tested first, so a selected tile keeps 0.06 under the pointer; only an
            // unselected one brightens from 0.045 to 0.08.
            const double ground = tile.selected ? 0.06 : hovering.get() ? 0.08 : 0.045;
            // Equal minimum and maximum heights hold each tile at 54 points whatever its title,
            // which keeps the rows even.
            kit::View label =
                kit::VStack(kit::HAlign::center, 4, {glyph, title})
                    .frame(kit::FrameBounds{.maxWidth = 1e9, .minHeight = 54, .maxHeight = 54})
                    .background(shape.fill(kit::Color::white(ground)))
                    .background(shape.fill(hue.gradient()).opacity(tile.selected ? 0.26 : 0))
                    .overlay(tile.selected ? shape.strokeBorder(hue.gradient(), 1.6)
                                           : shape.strokeBorder(DazirTheme::line(), 0.8))
                    .shadow(tile.selected ? hue.lightColor().opacity(0.35) : kit::Color::clear(), 7)
                    .contentShape(shape);
            const auto action = tile.action;
            kit::View button =
                kit::Button(label,
                            [animated, trigger, action] {
                                if (animated) {
                                    trigger.set(trigger.get() + 1);
                                }
                                // Must hold a function, since calling an empty std::function
                                // throws; the grid always supplies one. It runs even when the tile
                                // is already selected.
                                action();
                            })
                    .buttonStyle(kit::PlainButtonStyle())
                    .scaleEffect(hovering.get() && animated ? 1.03 : 1)
                    .animation(animated ? std::optional(kit::Animation::spring(0.28, 0.72)) : std::nullopt,
                               hovering.get())
                    .onHover([hovering, trigger, animated](bool inside) {
                        // Hover is recorded even without motion, because the ground's brightness
                        // depends on it. The effect plays on entering, not on leaving.
                        hovering.set(inside);
                        if (inside && animated) {
                            trigger.set(trigger.get() + 1);
                        }
                    })
                    .accessibilityLabel(look::glyphTitle(tile.preset));
            // Tint, border and weight show the selection only to the eye; the trait tells
            // assistive technology.
            if (tile.selected) {
                button = button.accessibilityAddTraits(kit::AccessibilityTrait::selected);
            }
            return button;
        });
    }
    operator kit::View() const { return body(); }
};

} // namespace

kit::View WeatherPresetGrid::body() const
{
    const auto cases = tessavin::allWorldWeatherPresetCases();
    const WorldWeatherPreset current = selected.get();
    // Three equal cells to a row: each tile is free to grow, so a row shares its width evenly.
    std::vector<kit::View> rows;
    // The grid has exactly nine places, so a tenth preset would not appear until these bounds
    // grow.
    for (std::size_t r = 0; r < 3; ++r) {
        std::vector<kit::View> row;
        for (std::size_t c = 0; c < 3; ++c) {
            // Row-major position: row 1, column 2 is index 5, the sixth case.
            const std::size_t at = 3 * r + c;
            // An empty cell still takes its third of the width. With seven cases, indexes 7 and 8
            // become spacers and the last tile stays as wide as those above it.
            if (at >= cases.size()) {
                row.push_back(kit::Spacer(0).frame(kit::FrameBounds{.maxWidth = 1e9}));
                continue;
            }
            const WorldWeatherPreset preset = cases[at];
            // The action runs after this build has ended, so it captures its own copy of the
            // binding instead of reaching through the grid.
            const auto bound = selected;
            row.push_back(kit::View(WeatherPresetTile{preset, preset == current, int(at), motion,
                                                      [bound, preset] { bound.set(preset); }})
                              .frame(kit::FrameBounds{.maxWidth = 1e9}));
        }
        rows.push_back(kit::HStack(kit::VAlign::center, 8, std::move(row)));
    }
    return kit::VStack(kit::HAlign::center, 8, std::move(rows));
}

} // namespace velmora
