#pragma once

#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/View.hpp"
#include "velmora/ui/GlyphTileItem.hpp"

#include <functional>
#include <string>

namespace velmora {

// A square launcher tile: the glyph over its title. It enters with a staggered
// spring, brightens and lifts under the pointer and shrinks when pressed; all
// motion stops when `motion` is off or the system asks for reduced motion.
struct DazirGlyphTile {
    GlyphTileItem item;
    int index = 0;
    bool motion = true;
    double width = 76;
    double glyphSize = 44;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

// The delay before the tile at `index` starts its entrance.
double glyphTileEntranceDelay(int index);
// The accessibility value of a switch item: "开", "关" (translated), or empty.
std::string glyphTileAccessibilityValue(const std::optional<bool>& isOn);

// What a glyph tile keeps between evaluations: the pointer over it, its glyph's bounce count, its entrance.
struct GlyphTileStates {
    kit::State<bool> hovering;
    kit::State<int> trigger;
    kit::State<bool> shown;
    bool moving = false; // the tile moves: its motion is on and the system does not ask for less
    kit::ViewHost* host = nullptr;

    static GlyphTileStates of(kit::ViewContext& ctx, bool motion);
};

// The glyph tiles' button around a label: a click bounces a moving glyph and runs the item's action, the
// pointer over it bounces the glyph too, a moving tile rises `hoverLift` points under the pointer (with a
// spring) and slides in after the delay of its place; the tooltip and the accessible label, hint and value
// come from the item.
kit::View glyphTileButton(kit::View label, const GlyphTileItem& item, const GlyphTileStates& states,
                          int index, double hoverLift, const std::string& hint);

// What a tile's own look fills in: the label drawn from the tile's states, on the tile's rounded box.
using GlyphTileLabel = std::function<kit::View(const GlyphTileStates& states, const kit::Shape& box)>;

// A whole glyph tile: a component named `name` that keeps the tile's states and puts the label `label`
// draws into glyphTileButton.
kit::View glyphTileComponent(std::string name, const GlyphTileItem& item, bool motion, int index,
                             double hoverLift, std::string hint, GlyphTileLabel label);

} // namespace velmora
