#pragma once

#include "kit/ui/Font.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"

#include <string>
#include <vector>

namespace kit {

class Canvas;

// One layer of a symbol drawing, in a unit box (0…1 on both axes).
struct SymbolLayer {
    Path path;
    bool filled = false;    // else stroked with the weight's line width
    bool secondary = false; // dimmed in hierarchical rendering
    FillRule rule = FillRule::nonZero;
    double lineScale = 1;
};

struct SymbolGlyph {
    std::vector<SymbolLayer> layers;
};

// Our own vector drawings behind the system symbol names the application uses.
// The table is the one place a name maps to a drawing.
namespace Symbols {

bool exists(const std::string& name);
const SymbolGlyph* find(const std::string& name);
std::vector<std::string> names();
// A name with no drawing is logged once and remembered, so a missing drawing never
// passes as an empty space; tests read the remembered names.
void reportUnknown(const std::string& name);
std::vector<std::string> unknownNamesReported();
// What stands in for an unknown symbol: a crossed box in the foreground.
void drawPlaceholder(Canvas& canvas, const Rect& box, const Paint& paint);
// The box a symbol takes at a point size: square, one point size on a side.
double boxSide(double pointSize);
// Line width of stroked layers, in unit-box terms, for a weight.
double lineWidth(FontWeight weight);
void draw(Canvas& canvas, const SymbolGlyph& glyph, const Rect& box, FontWeight weight, const Paint& primary,
          const Paint& secondary);

} // namespace Symbols
} // namespace kit
