/*
 * Fills a shared table of named glyphs with drawings laid out in a unit square, where x grows to
 * the right and y grows downwards. Control comes in through addInterfaceSymbols, which makeTable
 * calls with the table it is building, and which passes that table on to one function per group. A
 * glyph is a list of layers that draw() paints from first to last, so a later layer covers an
 * earlier one. Positions and radii are fractions of the box; the line width comes in only at
 * drawing time, from the font weight. Assigning a name again replaces its earlier drawing.
 */
#include "kit/ui/SymbolShapes.hpp"

// Drawings for controls, navigation and status: arrows, marks in circles, locks, bars.
namespace kit::Symbols::shapes {
namespace {

Path checkMarkInCircle()
{
    // Left open for stroking: closing it would add a third edge from the end of the long arm back
    // to the start.
    return line({{0.3, 0.52}, {0.44, 0.66}, {0.7, 0.36}});
}

Path questionMark()
{
    // Only the hook; the dot is a filled layer of its own in "questionmark.circle". That dot is
    // centred at y 0.74 with radius 0.05, so it starts at 0.69. The hook ends at 0.62, and even at
    // the black weight its round cap reaches only 0.62 + 0.15 * 0.8 / 2 = 0.68, so the two stay
    // apart.
    Path p;
    p.moveTo({0.36, 0.38});
    p.cubicTo({0.36, 0.22}, {0.64, 0.2}, {0.64, 0.38});
    p.cubicTo({0.64, 0.5}, {0.5, 0.5}, {0.5, 0.62});
    return p;
}

Path bellBody()
{
    Path p;
    p.moveTo({0.16, 0.74});
    p.lineTo({0.24, 0.6});
    p.lineTo({0.26, 0.38});
    p.cubicTo({0.28, 0.2}, {0.72, 0.2}, {0.74, 0.38});
    p.lineTo({0.76, 0.6});
    p.lineTo({0.84, 0.74});
    p.close();
    // The clapper is a separate closed shape that starts at y 0.76, which leaves a gap of 0.02
    // under the rim at 0.74.
    p.addEllipse({0.42, 0.76, 0.16, 0.12});
    return p;
}

Path speakerBody()
{
    // The same six points appear in speaker() among the world tools and inside
    // "speaker.wave.2.fill". Change all three together, or the speakers stop matching as the state
    // changes.
    return polygon({{0.06, 0.38}, {0.22, 0.38}, {0.44, 0.18}, {0.44, 0.82}, {0.22, 0.62}, {0.06, 0.62}});
}

Path shield()
{
    Path p;
    p.moveTo({0.5, 0.08});
    p.lineTo({0.84, 0.2});
    p.cubicTo({0.84, 0.56}, {0.72, 0.8}, {0.5, 0.92});
    p.cubicTo({0.28, 0.8}, {0.16, 0.56}, {0.16, 0.2});
    p.close();
    return p;
}

Path shieldLeftHalf()
{
    // Repeats the top point, the bottom point and the left curve of shield(), with a straight cut
    // down x 0.5 in place of the right side. A change to the shield's left side has to be made
    // here too, or the fill no longer meets the outline.
    Path p;
    p.moveTo({0.5, 0.08});
    p.lineTo({0.5, 0.92});
    p.cubicTo({0.28, 0.8}, {0.16, 0.56}, {0.16, 0.2});
    p.close();
    return p;
}

void addMarks(Table& t)
{
    t["checkmark.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(checkMarkInCircle())}};
    // The tick is a closed six-point outline here, not the open line used above, because a hole
    // needs an area.
    t["checkmark.circle.fill"] = {{discWithHole(
        polygon({{0.26, 0.5}, {0.42, 0.64}, {0.72, 0.3}, {0.8, 0.37}, {0.42, 0.78}, {0.19, 0.57}}))}};
    {
        SymbolGlyph g;
        for (int i = 0; i < 12; ++i) {
            // One dot every 30 degrees, starting at the right. As y grows downwards, the angles
            // run clockwise: i = 3 gives pi / 2 and puts its dot at the bottom, (0.5, 0.92).
            const double a = i * pi / 6;
            g.layers.push_back(fill(circle(0.5 + 0.42 * std::cos(a), 0.5 + 0.42 * std::sin(a), 0.045)));
        }
        t["circle.dotted"] = g;
    }
    t["minus.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(line({{0.3, 0.5}, {0.7, 0.5}}))}};
    // A lens with its handle, and the sign it zooms by inside the lens.
    t["minus.magnifyingglass"] = {{stroke(circle(0.42, 0.42, 0.3)),
                                   stroke(line({{0.64, 0.64}, {0.88, 0.88}})),
                                   stroke(line({{0.28, 0.42}, {0.56, 0.42}}))}};
    // The handle starts 0.22 * sqrt(2), about 0.31, from the lens centre, so it begins at the rim
    // of radius 0.3 and does not run into the lens.
    t["plus.magnifyingglass"] = {{stroke(circle(0.42, 0.42, 0.3)), stroke(line({{0.64, 0.64}, {0.88, 0.88}})),
                                  stroke(line({{0.28, 0.42}, {0.56, 0.42}})),
                                  stroke(line({{0.42, 0.28}, {0.42, 0.56}}))}};
    t["questionmark.circle"] = {
        {stroke(circle(0.5, 0.5, 0.42)), stroke(questionMark(), false, 0.8), fill(circle(0.5, 0.74, 0.05))}};
    {
        Path p = circle(0.5, 0.24, 0.07);
        p.addRoundedRect({0.43, 0.4, 0.14, 0.48}, 0.05, false);
        t["info"] = {{fill(std::move(p))}};
    }
    t["pause"] = {{stroke(line({{0.34, 0.18}, {0.34, 0.82}})), stroke(line({{0.66, 0.18}, {0.66, 0.82}}))}};
    t["pause.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(line({{0.41, 0.34}, {0.41, 0.66}})),
                          stroke(line({{0.59, 0.34}, {0.59, 0.66}}))}};
    t["play.circle"] = {
        {stroke(circle(0.5, 0.5, 0.42)), fill(polygon({{0.41, 0.32}, {0.7, 0.5}, {0.41, 0.68}}))}};
    // The angle -pi / 2 points straight up, and leaving out 0.6 on either side opens a gap of 1.2
    // radians for the vertical bar. Adding 2 * pi keeps the end angle above the start: the arc
    // runs from about -0.97 to 4.11, the long way round.
    t["power"] = {{stroke(arc(0.5, 0.54, 0.34, -pi / 2 + 0.6, -pi / 2 - 0.6 + 2 * pi)),
                   stroke(line({{0.5, 0.1}, {0.5, 0.48}}))}};
    t["star"] = {{stroke(star(0.5, 0.54, 0.44, 0.19, 5))}};
    // The dial's top edge is at 0.56 - 0.36 = 0.2, exactly where the stem from the button ends.
    // Moving or resizing the dial means moving the stem's lower end as well.
    t["timer"] = {{stroke(circle(0.5, 0.56, 0.36)), stroke(line({{0.5, 0.56}, {0.66, 0.4}})),
                   stroke(line({{0.42, 0.08}, {0.58, 0.08}})),
                   stroke(line({{0.5, 0.08}, {0.5, 0.2}}), true)}};
}

void addArrows(Table& t)
{
    t["arrow.right"] = {{stroke(arrow({0.14, 0.5}, {0.86, 0.5}, 0.26))}};
    t["arrow.up.right"] = {{stroke(arrow({0.2, 0.8}, {0.8, 0.2}, 0.3))}};
    t["arrow.left.arrow.right"] = {
        {stroke(arrow({0.14, 0.34}, {0.86, 0.34}, 0.2)), stroke(arrow({0.86, 0.66}, {0.14, 0.66}, 0.2))}};
    // Both arrows run inwards on one diagonal and stop at 0.42 and 0.58, so the middle stays open
    // between their tips.
    t["arrow.down.right.and.arrow.up.left"] = {
        {stroke(arrow({0.1, 0.1}, {0.42, 0.42}, 0.22)), stroke(arrow({0.9, 0.9}, {0.58, 0.58}, 0.22))}};
    {
        Path p;
        // The shaft leaves to the right, turns in a single curve and comes back lower down. It
        // starts at x 0.22, just behind the barbs' tip at 0.2 and on the same y of 0.34, so shaft
        // and barbs have to move together.
        p.moveTo({0.22, 0.34});
        p.lineTo({0.62, 0.34});
        p.cubicTo({0.94, 0.34}, {0.94, 0.82}, {0.62, 0.82});
        p.lineTo({0.42, 0.82});
        t["arrow.uturn.backward"] = {
            {stroke(std::move(p)), stroke(line({{0.36, 0.18}, {0.2, 0.34}, {0.36, 0.5}}))}};
        // The same arrow under its older name.
        t["arrow.uturn.left"] = t["arrow.uturn.backward"];
    }
    // The mirror image of the clockwise arrow.
    t["arrow.counterclockwise"] = {{stroke(arc(0.5, 0.5, 0.34, -pi * 0.45, pi * 1.35)),
                                    fill(polygon({{0.4, 0.06}, {0.18, 0.22}, {0.42, 0.34}}))}};
    t["location.north"] = {{stroke(polygon({{0.5, 0.08}, {0.8, 0.86}, {0.5, 0.68}, {0.2, 0.86}}))}};
}

void addBarsAndBoxes(Table& t)
{
    {
        SymbolGlyph g;
        for (int i = 0; i < 3; ++i) {
            const double y = 0.26 + i * 0.24;
            g.layers.push_back(fill(circle(0.14, y, 0.06)));
            g.layers.push_back(stroke(line({{0.32, y}, {0.88, y}})));
        }
        t["list.bullet"] = g;
    }
    {
        SymbolGlyph g;
        // The horizontal centre of each knob, from the top track down. There must be one entry for
        // each pass of the loop below.
        const double knobs[] = {0.66, 0.32, 0.56};
        for (int i = 0; i < 3; ++i) {
            const double y = 0.22 + i * 0.28;
            g.layers.push_back(stroke(line({{0.08, y}, {0.92, y}}), true));
            // Added after its track so that it covers the line. Subtracting 0.06 and 0.1, half the
            // knob's size, centres it: the first knob spans x 0.6 to 0.72 on the track at y 0.22.
            g.layers.push_back(fill(Path::roundedRect({knobs[i] - 0.06, y - 0.1, 0.12, 0.2}, 0.05, false)));
        }
        t["slider.horizontal.3"] = g;
    }
    t["sidebar.left"] = {{stroke(Path::roundedRect({0.06, 0.16, 0.88, 0.68}, 0.1, false)),
                          stroke(line({{0.36, 0.16}, {0.36, 0.84}})),
                          stroke(line({{0.14, 0.3}, {0.26, 0.3}}), true, 0.7),
                          stroke(line({{0.14, 0.42}, {0.26, 0.42}}), true, 0.7)}};
    {
        Path p;
        // Length of each corner's arms; the first one starts at (0.1, 0.32).
        const double c = 0.22;
        p.moveTo({0.1, 0.1 + c});
        p.lineTo({0.1, 0.1});
        p.lineTo({0.1 + c, 0.1});
        // A new moveTo for each corner keeps the four brackets apart inside one path; a lineTo
        // here would draw the top edge between them.
        p.moveTo({0.9 - c, 0.1});
        p.lineTo({0.9, 0.1});
        p.lineTo({0.9, 0.1 + c});
        p.moveTo({0.9, 0.9 - c});
        p.lineTo({0.9, 0.9});
        p.lineTo({0.9 - c, 0.9});
        p.moveTo({0.1 + c, 0.9});
        p.lineTo({0.1, 0.9});
        p.lineTo({0.1, 0.9 - c});
        t["viewfinder"] = {{stroke(std::move(p))}};
    }
    // The arc from pi to 2 * pi is the upper half of its circle. Its centre lies on the body's top
    // edge at y 0.44, so both ends of the shackle meet the body.
    t["lock"] = {{stroke(Path::roundedRect({0.18, 0.44, 0.64, 0.48}, 0.08, false)),
                  stroke(arc(0.5, 0.44, 0.2, pi, 2 * pi)), fill(circle(0.5, 0.66, 0.05))}};
    {
        Path p;
        p.moveTo({0.24, 0.08});
        p.lineTo({0.76, 0.08});
        p.lineTo({0.76, 0.92});
        p.lineTo({0.5, 0.72});
        p.lineTo({0.24, 0.92});
        p.close();
        t["bookmark"] = {{stroke(std::move(p))}};
    }
    t["shield.lefthalf.filled"] = {{stroke(shield()), fill(shieldLeftHalf())}};
    // A bin with its lid and handle, two ribs down the can.
    t["trash"] = {{stroke(line({{0.1, 0.22}, {0.9, 0.22}})),
                   stroke(line({{0.36, 0.22}, {0.38, 0.08}, {0.62, 0.08}, {0.64, 0.22}})),
                   stroke(polygon({{0.2, 0.22}, {0.8, 0.22}, {0.74, 0.92}, {0.26, 0.92}})),
                   stroke(line({{0.4, 0.36}, {0.41, 0.8}}), true),
                   stroke(line({{0.6, 0.36}, {0.59, 0.8}}), true)}};
    {
        SymbolGlyph g;
        // Sheets are added from the back to the front. Each one overlaps the sheet before it, so
        // another order would show the wrong edges.
        g.layers.push_back(fill(polygon({{0.5, 0.66}, {0.92, 0.8}, {0.5, 0.94}, {0.08, 0.8}}), true));
        g.layers.push_back(fill(polygon({{0.5, 0.46}, {0.92, 0.6}, {0.5, 0.74}, {0.08, 0.6}}), true));
        g.layers.push_back(
            fill(polygon({{0.5, 0.08}, {0.92, 0.24}, {0.92, 0.4}, {0.5, 0.56}, {0.08, 0.4}, {0.08, 0.24}})));
        t["square.stack.3d.up.fill"] = g;
    }
    // The shaft stops at 0.5, short of the point at 0.6 given for the head, and pi / 2 turns the
    // head downwards.
    t["tray.and.arrow.down.fill"] = {{fill(polygon({{0.06, 0.6},
                                                    {0.3, 0.6},
                                                    {0.36, 0.72},
                                                    {0.64, 0.72},
                                                    {0.7, 0.6},
                                                    {0.94, 0.6},
                                                    {0.94, 0.92},
                                                    {0.06, 0.92}})),
                                      stroke(line({{0.5, 0.06}, {0.5, 0.5}})),
                                      fill(arrowHead({0.5, 0.6}, pi / 2, 0.2))}};
    // The cloth is a grid of four by four cells, each 0.7 / 4 = 0.175 wide and 0.46 / 4 = 0.115
    // high. Two cells are filled per row, and every other row starts one cell further in, at x
    // 0.335 instead of 0.16. Resizing the cloth means working out all eight cells again.
    t["flag.checkered"] = {
        {stroke(line({{0.16, 0.06}, {0.16, 0.94}})), stroke(Path::rect({0.16, 0.1, 0.7, 0.46})),
         fill(Path::rect({0.16, 0.1, 0.175, 0.115}), true), fill(Path::rect({0.51, 0.1, 0.175, 0.115}), true),
         fill(Path::rect({0.335, 0.215, 0.175, 0.115}), true),
         fill(Path::rect({0.685, 0.215, 0.175, 0.115}), true),
         fill(Path::rect({0.16, 0.33, 0.175, 0.115}), true),
         fill(Path::rect({0.51, 0.33, 0.175, 0.115}), true),
         fill(Path::rect({0.335, 0.445, 0.175, 0.115}), true),
         fill(Path::rect({0.685, 0.445, 0.175, 0.115}), true)}};
}

void addSound(Table& t)
{
    t["bell.slash.fill"] = {{fill(bellBody()), stroke(line({{0.1, 0.1}, {0.9, 0.9}}), false, 1.1)}};
    t["speaker.slash.fill"] = {{fill(speakerBody()), stroke(line({{0.56, 0.34}, {0.86, 0.66}}), true),
                                stroke(line({{0.86, 0.34}, {0.56, 0.66}}), true)}};
}

// A battery on its side with the charge filled to `level` (0 … 1) of its inside.
SymbolGlyph battery(double level)
{
    SymbolGlyph g;
    g.layers.push_back(stroke(Path::roundedRect({0.06, 0.3, 0.78, 0.4}, 0.08, true)));
    g.layers.push_back(fill(Path::roundedRect({0.87, 0.42, 0.07, 0.16}, 0.03, false)));
    // An empty battery gets no charge layer at all, rather than a rectangle of zero width.
    if (level > 0) {
        // The charge starts 0.06 inside the shell and is at most 0.66 wide, ending at 0.78, again
        // 0.06 from the shell's edge at 0.84. A level of 0.75 gives a width of 0.495. Nothing
        // limits the level here, so callers must stay within the range.
        g.layers.push_back(fill(Path::rect({0.12, 0.36, 0.66 * level, 0.28})));
    }
    return g;
}

void addPower(Table& t)
{
    t["battery.100percent"] = battery(1);
    t["battery.75percent"] = battery(0.75);
    t["battery.50percent"] = battery(0.5);
    t["battery.25percent"] = battery(0.25);
    t["waveform.path"] = {{stroke(line({{0.04, 0.5},
                                        {0.16, 0.5},
                                        {0.24, 0.3},
                                        {0.34, 0.74},
                                        {0.44, 0.18},
                                        {0.54, 0.82},
                                        {0.64, 0.26},
                                        {0.74, 0.66},
                                        {0.84, 0.5},
                                        {0.96, 0.5}}))}};
}

} // namespace

void addInterfaceSymbols(Table& t)
{
    // The five groups set different names, so the order of these calls does not change the result.
    addMarks(t);
    addArrows(t);
    addBarsAndBoxes(t);
    addSound(t);
    addPower(t);
}

} // namespace kit::Symbols::shapes
