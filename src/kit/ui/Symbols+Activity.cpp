/*
 * Fills the symbol table with line drawings built from the shared shape helpers. Coordinates are
 * fractions of a unit box with y growing downward, so a smaller y is higher up. The small
 * functions on top return paths or whole glyphs; the add functions combine them into layers,
 * marking lesser details as secondary, and store each glyph under its name. addActivitySymbols()
 * runs the three groups on the one table it is handed; no name occurs twice among them, so their
 * order is free.
 */
#include "kit/ui/SymbolShapes.hpp"

// Drawings for rest, nature and everyday activities: cups, waves, leaves, the moon, a walking figure.
namespace kit::Symbols::shapes {
namespace {

// Each crest is one cubic from `y` back to `y`, pulled up first and then down. The slopes match
// where two crests meet, so the line has no kinks. `amplitude` places the control points; the
// curve itself reaches only about 0.29 of it, so 0.1 gives a swing of roughly 0.03. `crests`
// divides the width and must not be 0.
Path wave(double y, double amplitude, double x0 = 0.08, double x1 = 0.92, int crests = 3)
{
    Path p;
    // With the defaults, 0.84 / 3 = 0.28 per crest.
    const double step = (x1 - x0) / crests;
    p.moveTo({x0, y});
    for (int i = 0; i < crests; ++i) {
        const double x = x0 + i * step;
        p.cubicTo({x + step * 0.3, y - amplitude}, {x + step * 0.7, y + amplitude}, {x + step, y});
    }
    return p;
}

Path cupBody()
{
    Path p;
    p.moveTo({0.14, 0.3});
    p.lineTo({0.7, 0.3});
    p.lineTo({0.66, 0.62});
    p.cubicTo({0.64, 0.72}, {0.58, 0.76}, {0.5, 0.76});
    p.lineTo({0.34, 0.76});
    p.cubicTo({0.26, 0.76}, {0.2, 0.72}, {0.18, 0.62});
    p.close();
    return p;
}

SymbolGlyph cupAndSaucer(bool filled)
{
    SymbolGlyph g;
    g.layers.push_back(filled ? fill(cupBody()) : stroke(cupBody()));
    // The handle is the right half of a circle, from (0.72, 0.34) out to x 0.82 and back to (0.72,
    // 0.54), just outside the cup's slanted wall.
    g.layers.push_back(stroke(arc(0.72, 0.44, 0.1, -pi / 2, pi / 2)));
    g.layers.push_back(stroke(line({{0.08, 0.88}, {0.78, 0.88}})));
    // A single short crest above the rim, as steam, with a thinner stroke.
    g.layers.push_back(stroke(wave(0.16, 0.04, 0.3, 0.54, 1), true, 0.7));
    return g;
}

// A thin crescent as a stroked outline: the outer arc and an inner arc meeting at its horns.
Path crescentOutline()
{
    Path p;
    p.moveTo({0.62, 0.1});
    p.cubicTo({0.2, 0.12}, {0.08, 0.62}, {0.36, 0.84});
    p.cubicTo({0.56, 0.98}, {0.84, 0.9}, {0.92, 0.66});
    // The inner edge has to end exactly on the starting horn; otherwise close() would add a
    // straight piece there.
    p.cubicTo({0.62, 0.76}, {0.38, 0.42}, {0.62, 0.1});
    p.close();
    return p;
}

// `x`, `y` is the top left corner and `s` the side, so (0.62, 0.08, 0.16) reaches to (0.78, 0.24).
Path zLetter(double x, double y, double s)
{
    return line({{x, y}, {x + s, y}, {x, y + s}, {x + s, y + s}});
}

Path sunAbove(double horizon, double r)
{
    Path p;
    // Angles from pi to 2 pi pass over the top, because y grows downward; close() then draws the
    // flat base along the horizon.
    p.addArc({0.5, horizon}, r, pi, 2 * pi, true);
    p.close();
    return p;
}

// The sun half above the horizon with three rays, and an arrow under it: up as it rises, down as it sets.
SymbolGlyph sunAtHorizon(bool filled, bool rising)
{
    const Path sun = sunAbove(0.66, 0.24);
    SymbolGlyph g{{filled ? fill(sun) : stroke(sun), stroke(line({{0.06, 0.74}, {0.94, 0.74}}))}};
    for (int i = 0; i < 3; ++i) {
        // The rays stand at 225, 270 and 315 degrees. They start at radius 0.32, leaving a gap of
        // 0.08 to the sun's 0.24; the middle one runs from (0.5, 0.34) up to (0.5, 0.22).
        const double a = pi + (i + 1) * pi / 4;
        g.layers.push_back(stroke(line({{0.5 + 0.32 * std::cos(a), 0.66 + 0.32 * std::sin(a)},
                                        {0.5 + 0.44 * std::cos(a), 0.66 + 0.44 * std::sin(a)}}),
                                  true));
    }
    // The arrow is only 0.16 long, so its head is set to 0.08; the default of 0.16 would be as
    // long as the shaft.
    const Point low{0.5, 0.96}, high{0.5, 0.8};
    g.layers.push_back(stroke(rising ? arrow(low, high, 0.08) : arrow(high, low, 0.08), true, 0.7));
    return g;
}

void addRest(Table& t)
{
    t["cup.and.saucer"] = cupAndSaucer(false);
    t["cup.and.saucer.fill"] = cupAndSaucer(true);
    t["moon"] = {{stroke(crescentOutline())}};
    {
        // The crescent drawn smaller and lower, with two letters z rising beside it.
        const Path moon =
            crescentOutline().transformed(Transform::scaling(0.8, 0.8).then(Transform::translation(0, 0.2)));
        const SymbolLayer big = stroke(zLetter(0.62, 0.08, 0.16), true, 0.7);
        const SymbolLayer small = stroke(zLetter(0.8, 0.3, 0.12), true, 0.6);
        // Both forms use the same crescent and letters, so these are copied in, not moved; only
        // the crescent changes from outline to fill.
        t["moon.zzz"] = {{stroke(moon), big, small}};
        t["moon.zzz.fill"] = {{fill(moon), big, small}};
    }
    {
        SymbolGlyph g{{stroke(line({{0.06, 0.7}, {0.94, 0.7}})), stroke(sunAbove(0.7, 0.22))}};
        for (int i = 0; i < 5; ++i) {
            // Half a step of offset spreads the five rays evenly at 198, 234, 270, 306 and 342
            // degrees and keeps the outer two 18 degrees off the horizon.
            const double a = pi + (i + 0.5) * pi / 5;
            g.layers.push_back(stroke(line({{0.5 + 0.3 * std::cos(a), 0.7 + 0.3 * std::sin(a)},
                                            {0.5 + 0.42 * std::cos(a), 0.7 + 0.42 * std::sin(a)}}),
                                      true));
        }
        g.layers.push_back(stroke(line({{0.3, 0.86}, {0.7, 0.86}}), true));
        t["sun.horizon"] = g;
    }
    t["sunrise.fill"] = sunAtHorizon(true, true);
    t["sunset"] = sunAtHorizon(false, false);
    // The walls start at y 0.4 because the roof line passes x 0.18 at about 0.39, so the strokes
    // meet there.
    t["house"] = {{stroke(line({{0.06, 0.5}, {0.5, 0.1}, {0.94, 0.5}})),
                   stroke(line({{0.18, 0.4}, {0.18, 0.9}, {0.82, 0.9}, {0.82, 0.4}})),
                   stroke(line({{0.41, 0.9}, {0.41, 0.64}, {0.59, 0.64}, {0.59, 0.9}}), true)}};
    // One outline that runs up and around the doorway (x 0.4 to 0.6, up to y 0.64), so the door
    // stays open without a second shape or a special fill rule.
    t["house.fill"] = {{fill(polygon({{0.5, 0.08},
                                      {0.94, 0.48},
                                      {0.82, 0.48},
                                      {0.82, 0.9},
                                      {0.6, 0.9},
                                      {0.6, 0.64},
                                      {0.4, 0.64},
                                      {0.4, 0.9},
                                      {0.18, 0.9},
                                      {0.18, 0.48},
                                      {0.06, 0.48}}))}};
    {
        // The box starts at 0.46 and the lid ends at 0.44, which leaves a thin seam. The two loops
        // of the bow have their openings turned toward each other.
        SymbolGlyph g{{fill(Path::roundedRect({0.14, 0.46, 0.72, 0.46}, 0.05, false)),
                       fill(Path::roundedRect({0.08, 0.28, 0.84, 0.16}, 0.04, false)),
                       stroke(arc(0.38, 0.2, 0.09, pi * 0.2, pi * 1.9)),
                       stroke(arc(0.62, 0.2, 0.09, pi * -0.9, pi * 0.8))}};
        // The ribbon shows as a gap through the box.
        g.layers.push_back(fill(Path::rect({0.46, 0.28, 0.08, 0.64}), true));
        t["gift.fill"] = g;
    }
}

void addNature(Table& t)
{
    t["water.waves"] = {{stroke(wave(0.28, 0.1)), stroke(wave(0.5, 0.1), true), stroke(wave(0.72, 0.1))}};
    {
        Path p;
        p.moveTo({0.08, 0.36});
        p.lineTo({0.62, 0.36});
        p.cubicTo({0.82, 0.36}, {0.82, 0.1}, {0.64, 0.12});
        Path q;
        q.moveTo({0.08, 0.56});
        q.lineTo({0.78, 0.56});
        q.cubicTo({0.98, 0.56}, {0.98, 0.84}, {0.76, 0.84});
        t["wind"] = {
            {stroke(std::move(p)), stroke(std::move(q)), stroke(line({{0.08, 0.74}, {0.46, 0.74}}), true)}};
    }
    t["drop"] = {{stroke(drop())}};
    t["leaf"] = {{stroke(leaf()), stroke(line({{0.2, 0.82}, {0.62, 0.4}}), true, 0.6)}};
    {
        // Scaling comes first, then the shift, so the center stays put: 0.5 * 0.5 + 0.25 = 0.5.
        // The other way round it would land at 0.375.
        const Transform small = Transform::scaling(0.5, 0.5).then(Transform::translation(0.25, 0.25));
        // The lower arc and its head are the upper pair turned by half a circle: angles differ by
        // pi, and the tips (0.82, 0.28) and (0.18, 0.72) mirror each other through the center.
        // Change both together.
        t["leaf.arrow.triangle.circlepath"] = {
            {fill(leaf().transformed(small)), stroke(arc(0.5, 0.5, 0.42, -pi * 0.9, -pi * 0.2)),
             stroke(arc(0.5, 0.5, 0.42, pi * 0.1, pi * 0.8)), fill(arrowHead({0.82, 0.28}, pi * 0.3, 0.14)),
             fill(arrowHead({0.18, 0.72}, pi * 1.3, 0.14))}};
    }
    t["sparkle"] = {{fill(sparkle(0.5, 0.5, 0.44))}};
    {
        // A round crown of three lobes on its trunk, two branches inside.
        Path crown;
        crown.moveTo({0.3, 0.7});
        crown.cubicTo({0.1, 0.7}, {0.06, 0.46}, {0.22, 0.38});
        crown.cubicTo({0.2, 0.14}, {0.46, 0.02}, {0.58, 0.14});
        crown.cubicTo({0.76, 0.08}, {0.92, 0.24}, {0.82, 0.4});
        crown.cubicTo({0.96, 0.52}, {0.88, 0.72}, {0.7, 0.7});
        // Closes along y 0.7 from x 0.7 to 0.3, the line on which the trunk begins.
        crown.close();
        t["tree"] = {{stroke(std::move(crown)), stroke(line({{0.5, 0.7}, {0.5, 0.94}})),
                      stroke(line({{0.5, 0.7}, {0.5, 0.42}}), true, 0.7),
                      stroke(line({{0.5, 0.56}, {0.38, 0.46}}), true, 0.7),
                      stroke(line({{0.5, 0.6}, {0.62, 0.5}}), true, 0.7)}};
    }
    {
        // A fish swimming right: its body, a forked tail, an eye and the line of its gill.
        Path body;
        body.moveTo({0.9, 0.5});
        // The two curves mirror each other about y 0.5 and meet at (0.3, 0.5), which is also the
        // first point of the tail.
        body.cubicTo({0.76, 0.24}, {0.44, 0.22}, {0.3, 0.5});
        body.cubicTo({0.44, 0.78}, {0.76, 0.76}, {0.9, 0.5});
        body.close();
        t["fish"] = {
            {stroke(std::move(body)), stroke(polygon({{0.3, 0.5}, {0.08, 0.32}, {0.14, 0.5}, {0.08, 0.68}})),
             fill(circle(0.74, 0.45, 0.04)), stroke(arc(0.52, 0.5, 0.14, -pi * 0.3, pi * 0.3), true, 0.7)}};
    }
}

void addBody(Table& t)
{
    SymbolGlyph walk{{fill(circle(0.56, 0.12, 0.08))}};
    // The trunk ends at the hip (0.46, 0.56), where both legs start; moving that point means
    // changing all three lines. The arms are one line from hand to hand across the shoulders.
    walk.layers.push_back(stroke(line({{0.54, 0.26}, {0.46, 0.56}})));
    walk.layers.push_back(stroke(line({{0.46, 0.56}, {0.62, 0.72}, {0.6, 0.92}})));
    walk.layers.push_back(stroke(line({{0.46, 0.56}, {0.38, 0.74}, {0.24, 0.9}})));
    walk.layers.push_back(stroke(line({{0.3, 0.46}, {0.4, 0.32}, {0.54, 0.28}, {0.64, 0.42}, {0.76, 0.46}})));
    t["figure.walk"] = walk;
    // Starts and ends at y 0.56, so the beat rises from a level line and returns to it.
    t["waveform.path.ecg"] = {{stroke(line({{0.04, 0.56},
                                            {0.28, 0.56},
                                            {0.36, 0.4},
                                            {0.46, 0.86},
                                            {0.56, 0.14},
                                            {0.66, 0.66},
                                            {0.72, 0.56},
                                            {0.96, 0.56}}))}};
}

} // namespace

// The group's entry point, called with the table to fill; a name already in it is replaced.
void addActivitySymbols(Table& t)
{
    addRest(t);
    addNature(t);
    addBody(t);
}

} // namespace kit::Symbols::shapes
