/*
 * Adds weather, sound, tool and figure glyphs to the table that makeTable passes to
 * addWorldToolSymbols. The helpers above that function build the parts several glyphs share: a
 * cloud that can be shifted, a sun with rays, a speaker and a figure. The glyphs are then put
 * together in the same unit square, with y growing downwards, and each is stored under its name.
 * The order of layers matters wherever shapes overlap, since the last one added is painted on top.
 */
#include "kit/ui/SymbolShapes.hpp"

#include <cmath>

// Drawings for the world's tools: weather, sky, sound, the instrument, the catalog and the settled life.
namespace kit::Symbols::shapes {
namespace {

Path cloudAt(double dx, double dy)
{
    // The pieces overlap on purpose and form one silhouette when filled. An even-odd fill would
    // cut holes where two of them overlap. Unshifted, the cloud spans x 0.16 to 0.92 and y 0.2 to
    // 0.76, which tells how far it can move before it leaves the box. cloud() in Symbols.cpp holds
    // the same pieces.
    Path p = circle(0.36, 0.55, 0.2);
    p.addPath(circle(0.58, 0.45, 0.25));
    p.addPath(circle(0.76, 0.6, 0.16));
    p.addRoundedRect({0.16, 0.55, 0.76, 0.21}, 0.1, false);
    return p.transformed(Transform::translation(dx, dy));
}

SymbolGlyph sunRays(double cx, double cy, double r, bool filled)
{
    SymbolGlyph g{{filled ? fill(circle(cx, cy, r)) : stroke(circle(cx, cy, r))}};
    for (int i = 0; i < 8; ++i) {
        // Eight rays, 45 degrees apart. Each starts 0.1 outside the disc and is 0.12 long, so a
        // radius of 0.19 gives rays from 0.29 to 0.41.
        const double a = i * pi / 4;
        g.layers.push_back(stroke(line({{cx + (r + 0.1) * std::cos(a), cy + (r + 0.1) * std::sin(a)},
                                        {cx + (r + 0.22) * std::cos(a), cy + (r + 0.22) * std::sin(a)}}),
                                  true));
    }
    return g;
}

Path speaker()
{
    return polygon({{0.06, 0.38}, {0.22, 0.38}, {0.44, 0.18}, {0.44, 0.82}, {0.22, 0.62}, {0.06, 0.62}});
}

// A standing figure's head and body, walking or seated.
SymbolGlyph figure(bool seated)
{
    SymbolGlyph g{{fill(circle(0.5, 0.14, 0.1))}};
    if (seated) {
        g.layers.push_back(stroke(line({{0.5, 0.26}, {0.5, 0.6}})));
        g.layers.push_back(stroke(line({{0.2, 0.44}, {0.5, 0.36}, {0.8, 0.44}})));
        g.layers.push_back(stroke(line({{0.14, 0.8}, {0.5, 0.66}, {0.86, 0.8}})));
    } else {
        // The torso ends at the hip, (0.44, 0.58), which is also the middle point of the legs'
        // line below. Move both together or the figure comes apart.
        g.layers.push_back(stroke(line({{0.5, 0.26}, {0.44, 0.58}})));
        g.layers.push_back(stroke(line({{0.26, 0.46}, {0.48, 0.34}, {0.68, 0.48}})));
        g.layers.push_back(stroke(line({{0.28, 0.92}, {0.44, 0.58}, {0.66, 0.92}})));
    }
    return g;
}

} // namespace

void addWorldToolSymbols(Table& t)
{
    t["ellipsis"] = {
        {fill(circle(0.2, 0.5, 0.07)), fill(circle(0.5, 0.5, 0.07)), fill(circle(0.8, 0.5, 0.07))}};
    t["cloud"] = {{stroke(cloudAt(0, 0))}};
    {
        // The sun goes in first so that the cloud, added next, hides its lower right part.
        SymbolGlyph g = sunRays(0.34, 0.34, 0.13, true);
        g.layers.push_back(fill(cloudAt(0.04, 0.1)));
        t["cloud.sun.fill"] = g;
    }
    t["sun.max.fill"] = sunRays(0.5, 0.5, 0.19, true);
    t["cloud.fog.fill"] = {{fill(cloudAt(0, -0.16)), stroke(line({{0.14, 0.78}, {0.86, 0.78}}), true),
                            stroke(line({{0.22, 0.92}, {0.78, 0.92}}), true)}};
    {
        // Raised by 0.18, the cloud's lowest edge moves from 0.76 to 0.58, which makes room for
        // the drops that start at 0.7.
        SymbolGlyph g{{fill(cloudAt(0, -0.18))}};
        for (double x : {0.3, 0.5, 0.7}) {
            // Each drop leans to the left as it falls: for x 0.3 it runs from (0.34, 0.7) to
            // (0.26, 0.9).
            g.layers.push_back(stroke(line({{x + 0.04, 0.7}, {x - 0.04, 0.9}}), true));
        }
        t["cloud.drizzle.fill"] = g;
    }
    {
        SymbolGlyph g{{fill(cloudAt(0, -0.18))}};
        g.layers.push_back(fill(
            polygon(
                {{0.52, 0.6}, {0.4, 0.8}, {0.5, 0.8}, {0.44, 0.98}, {0.64, 0.74}, {0.54, 0.74}, {0.6, 0.6}}),
            true));
        g.layers.push_back(stroke(line({{0.28, 0.7}, {0.22, 0.88}}), true));
        g.layers.push_back(stroke(line({{0.78, 0.7}, {0.72, 0.88}}), true));
        t["cloud.bolt.rain.fill"] = g;
    }
    {
        SymbolGlyph g{{fill(cloudAt(0, -0.18))}};
        for (double x : {0.3, 0.5, 0.7}) {
            g.layers.push_back(fill(star(x, 0.82, 0.07, 0.03, 6), true));
        }
        t["cloud.snow.fill"] = g;
    }
    {
        // The angles pi to 2 * pi cover the upper half of the circle, so the sun rises to 0.44 and
        // its flat side at 0.66 sits just above the horizon line at 0.7.
        SymbolGlyph g{{fill(arc(0.5, 0.66, 0.22, pi, 2 * pi))}};
        g.layers.push_back(stroke(line({{0.06, 0.7}, {0.94, 0.7}})));
        g.layers.push_back(stroke(line({{0.5, 0.08}, {0.5, 0.28}}), true));
        g.layers.push_back(stroke(line({{0.18, 0.3}, {0.28, 0.4}}), true));
        g.layers.push_back(stroke(line({{0.82, 0.3}, {0.72, 0.4}}), true));
        g.layers.push_back(stroke(line({{0.2, 0.86}, {0.8, 0.86}}), true));
        t["sunset.fill"] = g;
    }
    {
        Path moon = circle(0.44, 0.52, 0.34);
        t["moon.stars.fill"] = {{fill(moon), fill(star(0.8, 0.2, 0.1, 0.04, 4), true),
                                 fill(star(0.9, 0.46, 0.06, 0.025, 4), true)}};
    }
    // The second arc and its head are the first pair turned by half a circle about the centre: the
    // angles differ by pi, and each head point (x, y) becomes (1 - x, 1 - y). Each arc covers 0.8
    // * pi, which leaves two gaps for the heads. Edit one half and the other has to follow.
    t["arrow.triangle.2.circlepath"] = {{stroke(arc(0.5, 0.5, 0.34, pi * 1.1, pi * 1.9)),
                                         fill(polygon({{0.78, 0.18}, {0.9, 0.38}, {0.68, 0.36}})),
                                         stroke(arc(0.5, 0.5, 0.34, pi * 0.1, pi * 0.9)),
                                         fill(polygon({{0.22, 0.82}, {0.1, 0.62}, {0.32, 0.64}}))}};
    {
        SymbolGlyph g{{stroke(circle(0.5, 0.5, 0.42)), stroke(line({{0.5, 0.5}, {0.5, 0.24}})),
                       stroke(line({{0.5, 0.5}, {0.68, 0.6}}))}};
        t["clock"] = g;
    }
    t["forward.end.fill"] = {{fill(polygon({{0.14, 0.2}, {0.64, 0.5}, {0.14, 0.8}})),
                              fill(Path::roundedRect({0.7, 0.2, 0.12, 0.6}, 0.03, false))}};
    t["globe.asia.australia.fill"] = {{fill(circle(0.5, 0.5, 0.42)),
                                       stroke(Path::ellipse({0.32, 0.08, 0.36, 0.84}), true),
                                       stroke(line({{0.08, 0.5}, {0.92, 0.5}}), true)}};
    // The waves share one centre and open 45 degrees to either side of the horizontal. Their radii
    // grow by 0.14, and the widest reaches x 0.46 + 0.44 = 0.9.
    t["speaker.wave.3.fill"] = {{fill(speaker()), stroke(arc(0.46, 0.5, 0.16, -pi / 4, pi / 4), true),
                                 stroke(arc(0.46, 0.5, 0.3, -pi / 4, pi / 4), true),
                                 stroke(arc(0.46, 0.5, 0.44, -pi / 4, pi / 4), true)}};
    t["camera.viewfinder"] = {{stroke(line({{0.08, 0.28}, {0.08, 0.08}, {0.28, 0.08}})),
                               stroke(line({{0.72, 0.08}, {0.92, 0.08}, {0.92, 0.28}})),
                               stroke(line({{0.92, 0.72}, {0.92, 0.92}, {0.72, 0.92}})),
                               stroke(line({{0.28, 0.92}, {0.08, 0.92}, {0.08, 0.72}})),
                               fill(Path::roundedRect({0.24, 0.36, 0.52, 0.34}, 0.06, false), true),
                               fill(circle(0.5, 0.53, 0.1))}};
    {
        SymbolGlyph g{{stroke(Path::roundedRect({0.06, 0.18, 0.88, 0.64}, 0.06, false))}};
        // Three dividers split the inner width of 0.88 into four white keys, each 0.22 wide.
        for (double x : {0.28, 0.5, 0.72}) {
            g.layers.push_back(stroke(line({{x, 0.18}, {x, 0.82}}), true));
        }
        for (double x : {0.2, 0.4, 0.62, 0.82}) {
            g.layers.push_back(fill(Path::roundedRect({x - 0.05, 0.18, 0.1, 0.36}, 0.02, false)));
        }
        t["pianokeys"] = g;
    }
    t["hammer"] = {{fill(Path::roundedRect({0.2, 0.12, 0.5, 0.2}, 0.04, false)),
                    stroke(line({{0.44, 0.32}, {0.44, 0.9}}))}};
    // The inner edges meet at (0.5, 0.48) and end on corners of the outline, so those shared
    // points must stay equal.
    t["cube.transparent"] = {
        {stroke(polygon({{0.5, 0.08}, {0.88, 0.28}, {0.88, 0.72}, {0.5, 0.92}, {0.12, 0.72}, {0.12, 0.28}})),
         stroke(line({{0.12, 0.28}, {0.5, 0.48}, {0.88, 0.28}}), true),
         stroke(line({{0.5, 0.48}, {0.5, 0.92}}), true)}};
    // An inner radius of 0.38 close to the outer 0.46 gives twelve shallow points, so the edge
    // looks scalloped. The tick uses the points of checkMarkInCircle().
    t["checkmark.seal.fill"] = {
        {fill(star(0.5, 0.5, 0.46, 0.38, 12)), stroke(line({{0.3, 0.52}, {0.44, 0.66}, {0.7, 0.36}}), true)}};
    t["smoke.fill"] = {
        {fill(cloudAt(0, 0.06)), fill(circle(0.3, 0.34, 0.12), true), fill(circle(0.46, 0.2, 0.09), true)}};
    t["figure.walk"] = figure(false);
    t["figure.mind.and.body"] = figure(true);
}

} // namespace kit::Symbols::shapes
