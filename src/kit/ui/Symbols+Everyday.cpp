/*
 * Adds the drawings for everyday objects to the shared symbol table. Coordinates are fractions of
 * a unit box with y growing downward. Helpers for boxes, text rows and speech bubbles sit on top
 * of the common shapes; each add function builds its glyphs as lists of stroked or filled layers
 * and stores them by name. Parts of a glyph often meet at repeated literal points, so a point
 * moved in one layer usually has to move in its neighbor too. addEverydaySymbols() runs the five
 * groups on one table; their names don't overlap, so the order is free.
 */
#include "kit/ui/SymbolShapes.hpp"

// Drawings for everyday things a short round may be about: writing, mail, tidying, chores, reading,
// planning and reaching out.
namespace kit::Symbols::shapes {
namespace {

// Takes a corner and a size, not two corners: (0.08, 0.2, 0.84, 0.6) ends at (0.92, 0.8).
Path box(double x, double y, double w, double h, double r = 0.06)
{
    return Path::roundedRect({x, y, w, h}, r, false);
}

// Short horizontal strokes, one per row, from `x0` to `x1`.
SymbolLayer rows(std::initializer_list<double> ys, double x0, double x1, bool secondary = false)
{
    // The rows are separate pieces of one path, so they form a single layer and share one color
    // role and stroke width.
    Path p;
    for (double y : ys) {
        p.moveTo({x0, y});
        p.lineTo({x1, y});
    }
    return stroke(std::move(p), secondary);
}

// The tail hangs 0.14 below the box, so `y + h` must stay under 0.86 for it to fit the unit box.
// For the text bubble (0.08, 0.12, 0.84, 0.58, left) it starts at (0.24, 0.68), has its tip at
// (0.16, 0.84) and returns to (0.34, 0.68). With `tailLeft` false the same offsets are mirrored to
// the right side.
Path speechBubble(double x, double y, double w, double h, bool tailLeft)
{
    Path p = box(x, y, w, h, 0.14);
    const double tx = tailLeft ? x + 0.16 : x + w - 0.16;
    // Starts 0.02 inside the bottom edge so the tail's strokes overlap the outline instead of
    // stopping short of it.
    p.moveTo({tx, y + h - 0.02});
    p.lineTo({tailLeft ? tx - 0.08 : tx + 0.08, y + h + 0.14});
    p.lineTo({tailLeft ? tx + 0.1 : tx - 0.1, y + h - 0.02});
    return p;
}

void addWriting(Table& t)
{
    t["pencil.line"] = {{stroke(polygon({{0.2, 0.7}, {0.68, 0.22}, {0.8, 0.34}, {0.32, 0.82}, {0.18, 0.84}})),
                         stroke(line({{0.1, 0.94}, {0.9, 0.94}}), true)}};
    {
        // The lines start at x 0.38 to leave the left column to the three numerals, which reach no
        // further than 0.24. Each numeral is drawn by hand at the height of its row.
        SymbolGlyph g{{rows({0.26, 0.5, 0.74}, 0.38, 0.9)}};
        g.layers.push_back(stroke(line({{0.12, 0.18}, {0.18, 0.14}, {0.18, 0.32}})));
        g.layers.push_back(stroke(line({{0.1, 0.44}, {0.22, 0.44}, {0.1, 0.58}, {0.24, 0.58}})));
        g.layers.push_back(
            stroke(line({{0.1, 0.68}, {0.22, 0.68}, {0.14, 0.76}, {0.22, 0.82}, {0.1, 0.84}})));
        t["list.number"] = g;
    }
    // The three inner edges meet at (0.5, 0.48), the near corner of the top face. The secondary
    // line joins the midpoints of two opposite edges of that face, (0.3, 0.21) and (0.7, 0.39),
    // like a strip of tape.
    t["shippingbox"] = {
        {stroke(polygon({{0.1, 0.3}, {0.5, 0.12}, {0.9, 0.3}, {0.9, 0.74}, {0.5, 0.92}, {0.1, 0.74}})),
         stroke(line({{0.1, 0.3}, {0.5, 0.48}, {0.9, 0.3}})), stroke(line({{0.5, 0.48}, {0.5, 0.92}})),
         stroke(line({{0.3, 0.21}, {0.7, 0.39}}), true)}};
    t["circle.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(circle(0.5, 0.5, 0.2))}};
    // The secondary line crosses the taller peak, its ends lying close to the two slopes.
    t["mountain.2"] = {
        {stroke(polygon({{0.04, 0.84}, {0.36, 0.28}, {0.56, 0.62}, {0.68, 0.44}, {0.96, 0.84}})),
         stroke(line({{0.26, 0.46}, {0.36, 0.52}, {0.44, 0.44}}), true)}};
    // The fold reuses both ends of the cut corner, (0.62, 0.06) and (0.82, 0.26); the three must
    // move together.
    t["doc.text"] = {{stroke(polygon({{0.2, 0.06}, {0.62, 0.06}, {0.82, 0.26}, {0.82, 0.94}, {0.2, 0.94}})),
                      stroke(line({{0.62, 0.06}, {0.62, 0.26}, {0.82, 0.26}})),
                      rows({0.46, 0.62, 0.78}, 0.32, 0.7, true)}};
    t["text.bubble"] = {
        {stroke(speechBubble(0.08, 0.12, 0.84, 0.58, true)), rows({0.32, 0.5}, 0.24, 0.76, true)}};
    t["bubble.left"] = {{stroke(speechBubble(0.08, 0.16, 0.84, 0.56, true))}};
    // Twelve points with radii this close (0.46 and 0.38) give a scalloped edge. The plain seal
    // further down uses the same numbers, so change both to keep them alike.
    t["checkmark.seal"] = {
        {stroke(star(0.5, 0.5, 0.46, 0.38, 12)), stroke(line({{0.32, 0.52}, {0.45, 0.64}, {0.68, 0.38}}))}};
    {
        // The mirror image of the backward u-turn.
        Path p;
        // Drawn from the head's end backward, around the left bend; the open head has its tip at
        // (0.8, 0.34), just past this start.
        p.moveTo({0.78, 0.34});
        p.lineTo({0.38, 0.34});
        p.cubicTo({0.06, 0.34}, {0.06, 0.82}, {0.38, 0.82});
        p.lineTo({0.58, 0.82});
        t["arrow.uturn.forward"] = {
            {stroke(std::move(p)), stroke(line({{0.64, 0.18}, {0.8, 0.34}, {0.64, 0.5}}))}};
    }
}

void addMailAndDesk(Table& t)
{
    t["envelope"] = {
        {stroke(box(0.08, 0.2, 0.84, 0.6)), stroke(line({{0.1, 0.24}, {0.5, 0.56}, {0.9, 0.24}}))}};
    // The sloping sides end at (0.08, 0.56) and (0.92, 0.56), the upper corners of the front part,
    // whose dip in the middle is the opening.
    t["tray"] = {{stroke(line({{0.08, 0.56}, {0.2, 0.22}, {0.8, 0.22}, {0.92, 0.56}})),
                  stroke(polygon({{0.08, 0.56},
                                  {0.34, 0.56},
                                  {0.4, 0.66},
                                  {0.6, 0.66},
                                  {0.66, 0.56},
                                  {0.92, 0.56},
                                  {0.92, 0.82},
                                  {0.08, 0.82}}))}};
    {
        SymbolGlyph g;
        // A rectangle drawn as corner and edge pieces: the dashes.
        Path p;
        // One loop draws top and bottom, the bottom shifted by 0.12. The top dashes cover 0.1 to
        // 0.26, 0.36 to 0.52 and 0.62 to 0.78; the bottom ones 0.22 to 0.38, 0.48 to 0.64 and 0.74
        // to 0.9. So the top begins at the left corner and the bottom ends at the right one.
        for (double x : {0.1, 0.36, 0.62}) {
            p.moveTo({x, 0.2});
            p.lineTo({x + 0.16, 0.2});
            p.moveTo({x + 0.12, 0.8});
            p.lineTo({x + 0.28, 0.8});
        }
        // Both sides start below the corner they hang from, the right side 0.04 lower than the
        // left, so gaps remain between the dashes.
        for (double y : {0.2, 0.48}) {
            p.moveTo({0.1, y + 0.04});
            p.lineTo({0.1, y + 0.2});
            p.moveTo({0.9, y + 0.08});
            p.lineTo({0.9, y + 0.24});
        }
        g.layers.push_back(stroke(std::move(p)));
        t["rectangle.dashed"] = g;
    }
    t["desktopcomputer"] = {{stroke(box(0.06, 0.12, 0.88, 0.56)), stroke(line({{0.42, 0.68}, {0.38, 0.86}})),
                             stroke(line({{0.58, 0.68}, {0.62, 0.86}})),
                             stroke(line({{0.3, 0.88}, {0.7, 0.88}}))}};
    t["folder"] = {{stroke(
        polygon({{0.06, 0.22}, {0.38, 0.22}, {0.46, 0.32}, {0.94, 0.32}, {0.94, 0.82}, {0.06, 0.82}}))}};
    // The body begins at y 0.36, exactly where the lid ends, and is 0.06 narrower on each side, so
    // the lid overhangs.
    t["archivebox"] = {{stroke(box(0.06, 0.16, 0.88, 0.2, 0.04)), stroke(box(0.12, 0.36, 0.76, 0.5, 0.04)),
                        stroke(line({{0.4, 0.52}, {0.6, 0.52}}))}};
    // The two rings run from 0.08 to 0.24 and so straddle the page's top edge at 0.16. The dots
    // fill one row and begin a second.
    t["calendar"] = {{stroke(box(0.08, 0.16, 0.84, 0.74)), stroke(line({{0.08, 0.36}, {0.92, 0.36}})),
                      stroke(line({{0.3, 0.08}, {0.3, 0.24}})), stroke(line({{0.7, 0.08}, {0.7, 0.24}})),
                      fill(circle(0.3, 0.56, 0.05), true), fill(circle(0.5, 0.56, 0.05), true),
                      fill(circle(0.7, 0.56, 0.05), true), fill(circle(0.3, 0.74, 0.05), true)}};
    t["calendar.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(box(0.28, 0.32, 0.44, 0.38, 0.04)),
                             stroke(line({{0.28, 0.44}, {0.72, 0.44}})),
                             stroke(line({{0.38, 0.26}, {0.38, 0.36}})),
                             stroke(line({{0.62, 0.26}, {0.62, 0.36}})), fill(circle(0.4, 0.56, 0.035), true),
                             fill(circle(0.5, 0.56, 0.035), true), fill(circle(0.6, 0.56, 0.035), true)}};
    {
        // Two bulbs meeting at the waist between a top and a bottom plate, the sand run down.
        Path glass;
        // Both sides go into one path, the right one mirrored about x 0.5, and leave a neck 0.08
        // wide at the waist. Neither is closed; the plates at 0.08 and 0.92 cap them.
        glass.moveTo({0.28, 0.1});
        glass.cubicTo({0.28, 0.34}, {0.46, 0.42}, {0.46, 0.5});
        glass.cubicTo({0.46, 0.58}, {0.28, 0.66}, {0.28, 0.9});
        glass.moveTo({0.72, 0.1});
        glass.cubicTo({0.72, 0.34}, {0.54, 0.42}, {0.54, 0.5});
        glass.cubicTo({0.54, 0.58}, {0.72, 0.66}, {0.72, 0.9});
        t["hourglass"] = {{stroke(std::move(glass)), stroke(line({{0.2, 0.08}, {0.8, 0.08}})),
                           stroke(line({{0.2, 0.92}, {0.8, 0.92}})),
                           fill(polygon({{0.34, 0.86}, {0.5, 0.72}, {0.66, 0.86}}), true)}};
    }
    {
        SymbolGlyph g;
        // The ticks and the rows must list the same heights, or the marks drift off their lines.
        // For 0.5 the tick goes from (0.08, 0.5) down to (0.16, 0.57) and up to (0.3, 0.42).
        for (double y : {0.22, 0.5, 0.78}) {
            g.layers.push_back(stroke(line({{0.08, y}, {0.16, y + 0.07}, {0.3, y - 0.08}})));
        }
        g.layers.push_back(rows({0.22, 0.5, 0.78}, 0.42, 0.92));
        t["checklist"] = g;
    }
}

void addChores(Table& t)
{
    // The neckline is the lower half of a circle from (0.66, 0.12) through (0.5, 0.28) to (0.34,
    // 0.12). Its ends are the last and first points of the outline, which closes straight across
    // between them.
    t["tshirt"] = {{stroke(polygon({{0.34, 0.12},
                                    {0.06, 0.28},
                                    {0.16, 0.46},
                                    {0.26, 0.4},
                                    {0.26, 0.9},
                                    {0.74, 0.9},
                                    {0.74, 0.4},
                                    {0.84, 0.46},
                                    {0.94, 0.28},
                                    {0.66, 0.12}})),
                    stroke(arc(0.5, 0.12, 0.16, 0, pi))}};
    // The basin is a lower half circle hanging from the counter line, as angles 0 to pi run below
    // the center; the tap rises from the same line.
    t["sink"] = {{stroke(line({{0.06, 0.5}, {0.94, 0.5}})), stroke(arc(0.5, 0.5, 0.34, 0, pi)),
                  stroke(line({{0.62, 0.5}, {0.62, 0.16}, {0.4, 0.16}, {0.4, 0.26}}))}};
    t["washer"] = {{stroke(box(0.12, 0.06, 0.76, 0.88)), stroke(line({{0.12, 0.26}, {0.88, 0.26}})),
                    stroke(circle(0.5, 0.6, 0.22)), fill(circle(0.26, 0.16, 0.04), true),
                    fill(circle(0.38, 0.16, 0.04), true)}};
    // The arc under the tines ends at x 0.32 - 0.12 and 0.32 + 0.12, exactly below the two outer
    // tines, while the middle tine runs on as the handle.
    t["fork.knife"] = {{stroke(line({{0.32, 0.08}, {0.32, 0.92}})), stroke(line({{0.2, 0.08}, {0.2, 0.32}})),
                        stroke(line({{0.44, 0.08}, {0.44, 0.32}})), stroke(arc(0.32, 0.32, 0.12, 0, pi)),
                        stroke(line({{0.7, 0.92}, {0.7, 0.08}})),
                        stroke(line({{0.7, 0.08}, {0.82, 0.22}, {0.82, 0.52}, {0.7, 0.52}}))}};
}

void addReadingAndReaching(Table& t)
{
    // The pages mirror each other and share the spine at x 0.5.
    t["book"] = {{stroke(polygon({{0.5, 0.22}, {0.06, 0.14}, {0.06, 0.82}, {0.5, 0.9}})),
                  stroke(polygon({{0.5, 0.22}, {0.94, 0.14}, {0.94, 0.82}, {0.5, 0.9}}))}};
    t["book.closed"] = {{stroke(box(0.2, 0.06, 0.62, 0.88)), stroke(line({{0.32, 0.06}, {0.32, 0.94}})),
                         stroke(line({{0.44, 0.3}, {0.7, 0.3}}), true)}};
    // The bulb's arc leaves out 108 degrees at the bottom. It starts at about (0.27, 0.54), close
    // to the neck's first point (0.28, 0.54), and mirrors that on the right; a new radius or angle
    // means moving the neck as well.
    t["lightbulb"] = {{stroke(arc(0.5, 0.38, 0.28, pi * 0.8, pi * 2.2)),
                       stroke(line({{0.28, 0.54}, {0.38, 0.7}, {0.62, 0.7}, {0.72, 0.54}})),
                       stroke(line({{0.4, 0.8}, {0.6, 0.8}})), stroke(line({{0.43, 0.9}, {0.57, 0.9}}))}};
    t["phone"] = {{stroke(polygon({{0.2, 0.1},
                                   {0.36, 0.1},
                                   {0.42, 0.3},
                                   {0.32, 0.38},
                                   {0.62, 0.68},
                                   {0.7, 0.58},
                                   {0.9, 0.64},
                                   {0.9, 0.8},
                                   {0.8, 0.9},
                                   {0.1, 0.2}}))}};
    {
        SymbolGlyph g;
        // The trunk and both legs meet at the hip (0.5, 0.56). The two secondary strokes at the
        // left edge trail behind the figure and suggest movement.
        g.layers.push_back(fill(circle(0.6, 0.12, 0.08)));
        g.layers.push_back(stroke(line({{0.58, 0.26}, {0.5, 0.56}})));
        g.layers.push_back(stroke(line({{0.5, 0.56}, {0.72, 0.7}, {0.74, 0.92}})));
        g.layers.push_back(stroke(line({{0.5, 0.56}, {0.38, 0.76}, {0.2, 0.88}})));
        g.layers.push_back(
            stroke(line({{0.34, 0.44}, {0.44, 0.3}, {0.58, 0.28}, {0.7, 0.44}, {0.84, 0.46}})));
        g.layers.push_back(stroke(line({{0.04, 0.4}, {0.2, 0.4}}), true));
        g.layers.push_back(stroke(line({{0.08, 0.56}, {0.24, 0.56}}), true));
        t["figure.walk.motion"] = g;
    }
    // Symmetric about x 0.5: both arms start at (0.5, 0.34) and rise to 0.12, both legs leave the
    // hip at (0.5, 0.6).
    t["figure.cooldown"] = {
        {fill(circle(0.5, 0.14, 0.08)), stroke(line({{0.5, 0.26}, {0.5, 0.6}})),
         stroke(line({{0.5, 0.34}, {0.2, 0.12}})), stroke(line({{0.5, 0.34}, {0.8, 0.12}})),
         stroke(line({{0.5, 0.6}, {0.32, 0.92}})), stroke(line({{0.5, 0.6}, {0.68, 0.92}}))}};
}

// The marks of the sea collection: its seal, a stack of cards, a test tube for samples, a close-up lens
// and the expand arrows of a preview.
void addCollectionMarks(Table& t)
{
    t["seal"] = {{stroke(star(0.5, 0.5, 0.46, 0.38, 12))}};
    // The cards behind are single lines that get shorter with each step up of 0.12: widths 0.6 and
    // 0.44 over a front card of 0.76.
    t["rectangle.stack"] = {{stroke(box(0.12, 0.36, 0.76, 0.52, 0.08)),
                             stroke(line({{0.2, 0.24}, {0.8, 0.24}}), true),
                             stroke(line({{0.28, 0.12}, {0.72, 0.12}}), true)}};
    {
        Path tube;
        tube.moveTo({0.38, 0.08});
        tube.lineTo({0.38, 0.74});
        // The control points lie at 0.96, but the round bottom reaches only about 0.905. The path
        // stays open at the top, where a wider line forms the rim.
        tube.cubicTo({0.38, 0.96}, {0.62, 0.96}, {0.62, 0.74});
        tube.lineTo({0.62, 0.08});
        t["testtube.2"] = {{stroke(std::move(tube)), stroke(line({{0.3, 0.08}, {0.7, 0.08}})),
                            stroke(line({{0.38, 0.5}, {0.62, 0.5}}), true)}};
    }
    // The stem starts at 0.56, the circle's lowest point (0.36 + 0.2), and both secondary strokes
    // branch off it at 0.8.
    t["camera.macro"] = {{stroke(circle(0.5, 0.36, 0.2)), stroke(line({{0.5, 0.56}, {0.5, 0.92}})),
                          stroke(line({{0.5, 0.8}, {0.3, 0.66}}), true),
                          stroke(line({{0.5, 0.8}, {0.7, 0.66}}), true)}};
    // The second arrow is the first turned by half a circle, each coordinate being 1 minus its
    // partner: (0.16, 0.16) becomes (0.84, 0.84). The shafts stop at 0.42 and 0.58, leaving the
    // middle open.
    t["arrow.up.left.and.arrow.down.right"] = {
        {stroke(line({{0.16, 0.16}, {0.42, 0.42}})), stroke(line({{0.16, 0.4}, {0.16, 0.16}, {0.4, 0.16}})),
         stroke(line({{0.58, 0.58}, {0.84, 0.84}})), stroke(line({{0.6, 0.84}, {0.84, 0.84}, {0.84, 0.6}}))}};
}

} // namespace

// Entry point for this family; it writes into the caller's table and replaces an entry that
// already has the same name.
void addEverydaySymbols(Table& t)
{
    addWriting(t);
    addMailAndDesk(t);
    addChores(t);
    addReadingAndReaching(t);
    addCollectionMarks(t);
}

} // namespace kit::Symbols::shapes
