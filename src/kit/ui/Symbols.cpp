/*
 * Builds the table of symbol drawings, answers lookups by name and paints a glyph into a box on a
 * canvas. The table is made on the first lookup, from the drawings here and those of four add
 * functions, and is not changed afterwards. A caller normally gets a glyph from find() and hands
 * it to draw(), which scales the unit square to the box and strokes or fills each layer. For a
 * name without a drawing, find() gives null; reporting the name and drawing the placeholder are
 * separate calls left to the caller. The set of reported names is the only state that changes
 * later, and a mutex guards it.
 */
#include "kit/ui/Symbols.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/SymbolShapes.hpp"

#include <cmath>
#include <functional>
#include "kit/foundation/Log.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <numbers>

namespace kit::Symbols {
namespace {

using namespace shapes;

Path infoMark()
{
    // Dot and stem are closed areas, so they can be filled as a mark or cut out of a disc. They
    // must not overlap, because the even-odd fill of "info.circle.fill" would paint the overlap
    // solid again. The dot ends at 0.355 and the stem starts at 0.42.
    Path p = circle(0.5, 0.29, 0.065);
    p.addRoundedRect({0.445, 0.42, 0.11, 0.33}, 0.04, false);
    return p;
}

Path gear()
{
    Path p;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // There are 32 points, 11.25 degrees apart. Taking off half a step puts points 0 and 1 at
        // 5.625 degrees on either side of straight up, so the first tooth is centred at the top.
        const double a = -pi / 2 + i * (2 * pi / (teeth * 4)) - pi / (teeth * 4);
        // Of every four points, two lie on the outer radius and form the tooth's tip, and two lie
        // on the inner radius and form the gap.
        const double r = (i % 4 == 0 || i % 4 == 1) ? 0.45 : 0.36;
        const Point q{0.5 + r * std::cos(a), 0.5 + r * std::sin(a)};
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.close();
    return p;
}

// The part of a disc that a second, offset disc leaves uncovered.
Path crescent()
{
    const Point c1{0.5, 0.52}, c2{0.68, 0.36};
    const double r1 = 0.4, r2 = 0.33;
    const double dx = c2.x - c1.x, dy = c2.y - c1.y, d = std::hypot(dx, dy);
    // Standard crossing of two circles: a is the distance from c1 along the line of centres to the
    // chord through both crossings, and h is half that chord. Here d is about 0.241, a about 0.227
    // and h about 0.330. The circles must really cross, with d between r1 - r2 and r1 + r2 (0.07
    // and 0.73), or the root is taken of a negative number and the points become NaN.
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d), h = std::sqrt(r1 * r1 - a * a);
    const Point m{c1.x + a * dx / d, c1.y + a * dy / d};
    // The two crossings lie at distance h on either side of m, at right angles to the line of
    // centres: about (0.45, 0.12) and (0.89, 0.62).
    const Point i1{m.x + h * dy / d, m.y - h * dx / d}, i2{m.x - h * dy / d, m.y + h * dx / d};
    auto angle = [](Point c, Point p) { return std::atan2(p.y - c.y, p.x - c.x); };
    // Walks an arc from angle s to e the way whose middle satisfies `keep`.
    auto walk = [](Path& path, Point c, double r, double s, double e,
                   const std::function<bool(Point)>& keep) {
        // atan2 returns angles between -pi and pi, so the difference can be negative; adding full
        // turns makes it a positive sweep.
        double sweep = e - s;
        while (sweep <= 0)
            sweep += 2 * pi;
        const double mid = s + sweep / 2;
        // Two arcs join the same two points, and testing the middle of one tells which it is. On
        // the outer circle the first try sweeps about 111 degrees, but its middle lies inside the
        // second disc, so the sweep becomes 111 - 360 = -249 degrees, the long way round.
        if (!keep({c.x + r * std::cos(mid), c.y + r * std::sin(mid)}))
            sweep -= 2 * pi;
        // Starts at 1 because the path already stands at the arc's first point. The last step, k =
        // 32, lands on angle e, where the next arc begins.
        for (int k = 1; k <= 32; ++k) {
            const double t = s + sweep * k / 32;
            path.lineTo({c.x + r * std::cos(t), c.y + r * std::sin(t)});
        }
    };
    Path p;
    p.moveTo(i1);
    // Goes out along the big circle from i1 to i2, keeping the side outside the second disc, then
    // back along the second circle inside the big one. Both arcs have to run in this order to form
    // one closed outline.
    walk(p, c1, r1, angle(c1, i1), angle(c1, i2),
         [&](Point q) { return std::hypot(q.x - c2.x, q.y - c2.y) > r2; });
    walk(p, c2, r2, angle(c2, i2), angle(c2, i1),
         [&](Point q) { return std::hypot(q.x - c1.x, q.y - c1.y) < r1; });
    p.close();
    return p;
}

Path cloud()
{
    Path p = circle(0.36, 0.55, 0.2);
    p.addPath(circle(0.58, 0.45, 0.25));
    p.addPath(circle(0.76, 0.6, 0.16));
    p.addRoundedRect({0.16, 0.55, 0.76, 0.21}, 0.1, false);
    return p;
}

Path heart()
{
    Path p;
    // Each half mirrors the other about x 0.5, so a control point at x on the left needs its
    // partner at 1 - x on the right.
    p.moveTo({0.5, 0.88});
    p.cubicTo({0.1, 0.6}, {0.04, 0.38}, {0.12, 0.24});
    p.cubicTo({0.22, 0.08}, {0.44, 0.1}, {0.5, 0.28});
    p.cubicTo({0.56, 0.1}, {0.78, 0.08}, {0.88, 0.24});
    p.cubicTo({0.96, 0.38}, {0.9, 0.6}, {0.5, 0.88});
    p.close();
    return p;
}

std::map<std::string, SymbolGlyph> makeTable()
{
    // Starts empty and is filled by plain assignment, so if two places set the same name, the
    // later one wins. The add functions at the end can therefore replace a drawing made here.
    std::map<std::string, SymbolGlyph> t;
    t["xmark"] = {{stroke(line({{0.22, 0.22}, {0.78, 0.78}})), stroke(line({{0.78, 0.22}, {0.22, 0.78}}))}};
    t["checkmark"] = {{stroke(line({{0.18, 0.54}, {0.42, 0.77}, {0.84, 0.25}}))}};
    t["plus"] = {{stroke(line({{0.5, 0.16}, {0.5, 0.84}})), stroke(line({{0.16, 0.5}, {0.84, 0.5}}))}};
    t["minus"] = {{stroke(line({{0.16, 0.5}, {0.84, 0.5}}))}};
    t["chevron.right"] = {{stroke(line({{0.36, 0.14}, {0.68, 0.5}, {0.36, 0.86}}))}};
    t["chevron.left"] = {{stroke(line({{0.64, 0.14}, {0.32, 0.5}, {0.64, 0.86}}))}};
    t["chevron.down"] = {{stroke(line({{0.14, 0.36}, {0.5, 0.68}, {0.86, 0.36}}))}};
    t["chevron.up"] = {{stroke(line({{0.14, 0.64}, {0.5, 0.32}, {0.86, 0.64}}))}};
    t["circle"] = {{stroke(circle(0.5, 0.5, 0.42))}};
    t["circle.fill"] = {{fill(circle(0.5, 0.5, 0.44))}};
    t["info.circle"] = {{stroke(circle(0.5, 0.5, 0.42)), fill(infoMark())}};
    {
        Path p = circle(0.5, 0.5, 0.46);
        p.addPath(infoMark());
        // With the even-odd rule, areas inside both the disc and the mark count as outside, so the
        // mark becomes a hole that shows the background.
        t["info.circle.fill"] = {{fill(std::move(p), false, FillRule::evenOdd)}};
    }
    {
        Path p;
        p.addRoundedRect({0.22, 0.14, 0.19, 0.72}, 0.05, false);
        p.addRoundedRect({0.59, 0.14, 0.19, 0.72}, 0.05, false);
        t["pause.fill"] = {{fill(std::move(p))}};
    }
    t["play.fill"] = {{fill(polygon({{0.26, 0.12}, {0.84, 0.5}, {0.26, 0.88}}))}};
    t["stop.fill"] = {{fill(Path::roundedRect({0.18, 0.18, 0.64, 0.64}, 0.08, false))}};
    t["gearshape"] = {{stroke(gear()), stroke(circle(0.5, 0.5, 0.14))}};
    {
        Path p = gear();
        p.addPath(circle(0.5, 0.5, 0.14));
        // The small circle lies wholly inside the gear, so the even-odd rule turns it into the
        // hub's hole.
        t["gearshape.fill"] = {{fill(std::move(p), false, FillRule::evenOdd)}};
    }
    t["sparkles"] = {{fill(sparkle(0.42, 0.56, 0.36)), fill(sparkle(0.78, 0.2, 0.16), true),
                      fill(sparkle(0.8, 0.8, 0.1), true)}};
    {
        SymbolGlyph g{{stroke(circle(0.5, 0.5, 0.19))}};
        for (int i = 0; i < 8; ++i) {
            const double a = i * pi / 4;
            g.layers.push_back(stroke(line({{0.5 + 0.31 * std::cos(a), 0.5 + 0.31 * std::sin(a)},
                                            {0.5 + 0.44 * std::cos(a), 0.5 + 0.44 * std::sin(a)}}),
                                      true));
        }
        t["sun.max"] = g;
    }
    t["moon.fill"] = {{fill(crescent())}};
    t["moon.stars"] = {{fill(crescent()), fill(star(0.8, 0.2, 0.1, 0.04, 4), true)}};
    t["cloud.fill"] = {{fill(cloud())}};
    {
        // Raising the cloud by 0.14 puts its lower edge at 0.62, where the bolt begins.
        SymbolGlyph g{{fill(cloud().transformed(Transform::translation(0, -0.14)))}};
        g.layers.push_back(fill(polygon({{0.52, 0.62},
                                         {0.36, 0.84},
                                         {0.5, 0.84},
                                         {0.42, 1.0},
                                         {0.66, 0.74},
                                         {0.52, 0.74},
                                         {0.6, 0.62}}),
                                true));
        t["cloud.bolt.fill"] = g;
    }
    t["bolt.fill"] = {
        {fill(polygon({{0.58, 0.06}, {0.2, 0.56}, {0.48, 0.56}, {0.4, 0.94}, {0.8, 0.42}, {0.52, 0.42}}))}};
    t["drop.fill"] = {{fill(drop())}};
    t["leaf.fill"] = {{fill(leaf()), stroke(line({{0.2, 0.82}, {0.62, 0.4}}), true, 0.6)}};
    t["heart.fill"] = {{fill(heart())}};
    t["star.fill"] = {{fill(star(0.5, 0.54, 0.46, 0.19, 5))}};
    {
        SymbolGlyph g;
        // Bar heights, one for each of the seven passes below. Bars are centred on y 0.5, and
        // every second one is secondary: i = 1 stands at x 0.26 and runs from 0.27 to 0.73.
        const double hs[] = {0.2, 0.46, 0.7, 0.4, 0.58, 0.26, 0.12};
        for (int i = 0; i < 7; ++i) {
            const double x = 0.14 + i * 0.12;
            g.layers.push_back(stroke(line({{x, 0.5 - hs[i] / 2}, {x, 0.5 + hs[i] / 2}}), i % 2 == 1));
        }
        t["waveform"] = g;
    }
    {
        Path body = Path::roundedRect({0.08, 0.28, 0.84, 0.58}, 0.1, false);
        t["camera"] = {{stroke(body), stroke(circle(0.5, 0.57, 0.16)),
                        stroke(line({{0.34, 0.28}, {0.4, 0.16}, {0.6, 0.16}, {0.66, 0.28}}))}};
    }
    t["gift"] = {{stroke(Path::roundedRect({0.14, 0.46, 0.72, 0.44}, 0.05, false)),
                  stroke(Path::roundedRect({0.08, 0.3, 0.84, 0.16}, 0.04, false)),
                  stroke(line({{0.5, 0.3}, {0.5, 0.9}})),
                  stroke(arc(0.38, 0.22, 0.09, pi * 0.2, pi * 1.9), true),
                  stroke(arc(0.62, 0.22, 0.09, pi * -0.9, pi * 0.8), true)}};
    {
        Path head = Path::ellipse({0.16, 0.66, 0.3, 0.22});
        t["music.note"] = {{fill(head), stroke(line({{0.44, 0.76}, {0.44, 0.12}, {0.78, 0.26}}))}};
    }
    t["speaker.wave.2.fill"] = {
        {fill(polygon({{0.06, 0.38}, {0.22, 0.38}, {0.44, 0.18}, {0.44, 0.82}, {0.22, 0.62}, {0.06, 0.62}})),
         stroke(arc(0.46, 0.5, 0.18, -pi / 4, pi / 4), true),
         stroke(arc(0.46, 0.5, 0.34, -pi / 4, pi / 4), true)}};
    t["globe"] = {{stroke(circle(0.5, 0.5, 0.42)), stroke(Path::ellipse({0.32, 0.08, 0.36, 0.84}), true),
                   stroke(line({{0.08, 0.5}, {0.92, 0.5}}), true)}};
    t["eye"] = {{stroke(Path::ellipse({0.06, 0.24, 0.88, 0.52})), fill(circle(0.5, 0.5, 0.14))}};
    t["hand.raised"] = {{stroke(Path::roundedRect({0.26, 0.3, 0.5, 0.6}, 0.22, false)),
                         stroke(line({{0.36, 0.34}, {0.36, 0.08}})), stroke(line({{0.5, 0.3}, {0.5, 0.04}})),
                         stroke(line({{0.64, 0.34}, {0.64, 0.1}}))}};
    // "arrow.counterclockwise" mirrors this drawing: each x becomes 1 - x and each angle a becomes
    // pi - a, so -0.35 * pi turns into 1.35 * pi. Change both together.
    t["arrow.clockwise"] = {{stroke(arc(0.5, 0.5, 0.34, -pi * 0.35, pi * 1.45)),
                             fill(polygon({{0.6, 0.06}, {0.82, 0.22}, {0.58, 0.34}}))}};
    addInterfaceSymbols(t);
    addActivitySymbols(t);
    addEverydaySymbols(t);
    addWorldToolSymbols(t);
    return t;
}

const std::map<std::string, SymbolGlyph>& table()
{
    // A local static is built once, on the first call, even if several threads arrive together. It
    // is const from then on, so lookups need no lock.
    static const std::map<std::string, SymbolGlyph> t = makeTable();
    return t;
}

} // namespace

bool exists(const std::string& name)
{
    return table().count(name) != 0;
}

const SymbolGlyph* find(const std::string& name)
{
    // Gives null for an unknown name and does not report it. Otherwise the pointer leads into the
    // static table, so it stays valid while the program runs and the caller must not delete it.
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

namespace {
struct UnknownNames {
    // Guards `names`; hold it for each read or write of the set.
    std::mutex lock;
    std::set<std::string> names;
};
UnknownNames& unknownNames()
{
    static UnknownNames u;
    return u;
}
} // namespace

void reportUnknown(const std::string& name)
{
    UnknownNames& u = unknownNames();
    {
        std::lock_guard guard(u.lock);
        // insert() tells whether the name is new, so a symbol that is redrawn many times is logged
        // only once. The inner block releases the lock before the message is written, so other
        // threads do not wait for the log.
        if (!u.names.insert(name).second)
            return;
    }
    static const Log log("kit", "symbols");
    log.error("no drawing for the symbol \"" + name + "\"; a placeholder box is shown");
}

std::vector<std::string> unknownNamesReported()
{
    UnknownNames& u = unknownNames();
    std::lock_guard guard(u.lock);
    // The copy is made while the lock is still held, so the caller gets a stable, sorted list.
    return {u.names.begin(), u.names.end()};
}

void drawPlaceholder(Canvas& canvas, const Rect& box, const Paint& paint)
{
    const double side = std::min(box.width, box.height);
    StrokeStyle s;
    // Sizes follow the shorter side: a 20 by 20 box gets a line of 0.075 * 20 = 1.5 and a margin
    // of 2.4.
    s.lineWidth = lineWidth(FontWeight::regular) * side;
    s.lineCap = LineCap::round;
    const Rect inner = box.insetBy(side * 0.12, side * 0.12);
    Path p = Path::rect(inner);
    p.moveTo({inner.x, inner.y});
    p.lineTo({inner.maxX(), inner.maxY()});
    canvas.stroke(p, s, paint, box);
}

std::vector<std::string> names()
{
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted.
    for (const auto& [k, v] : table())
        out.push_back(k);
    return out;
}

double boxSide(double pointSize)
{
    return pointSize;
}

double lineWidth(FontWeight w)
{
    // Widths are fractions of the box side, growing with the weight. There is no default case; a
    // value outside the listed ones falls through to the regular width at the end.
    switch (w) {
    case FontWeight::ultraLight:
        return 0.035;
    case FontWeight::thin:
        return 0.045;
    case FontWeight::light:
        return 0.06;
    case FontWeight::regular:
        return 0.075;
    case FontWeight::medium:
        return 0.085;
    case FontWeight::semibold:
        return 0.095;
    case FontWeight::bold:
        return 0.11;
    case FontWeight::heavy:
        return 0.13;
    case FontWeight::black:
        return 0.15;
    }
    return 0.075;
}

void draw(Canvas& canvas, const SymbolGlyph& glyph, const Rect& box, FontWeight weight, const Paint& primary,
          const Paint& secondary)
{
    // Scaling has to come before the shift, or the box's origin would be scaled too. In a box at
    // (10, 20) of size 40 by 20, the centre (0.5, 0.5) lands on (30, 30).
    const Transform t = Transform::scaling(box.width, box.height).then(Transform::translation(box.x, box.y));
    const double side = std::min(box.width, box.height);
    for (const auto& layer : glyph.layers) {
        // The path itself is transformed, not the canvas, so a box that is not square stretches
        // the shape but leaves the line evenly thick.
        const Path p = layer.path.transformed(t);
        const Paint& paint = layer.secondary ? secondary : primary;
        if (layer.filled) {
            canvas.fill(p, paint, box, layer.rule);
        } else {
            StrokeStyle s;
            // Only stroked layers follow the font weight; filled ones look the same at each
            // weight. A semibold line in a box with a shorter side of 20 is 0.095 * 20 = 1.9 wide,
            // and a line scale of 0.6 brings it to 1.14.
            s.lineWidth = lineWidth(weight) * side * layer.lineScale;
            s.lineCap = LineCap::round;
            s.lineJoin = LineJoin::round;
            canvas.stroke(p, s, paint, box);
        }
    }
}

} // namespace kit::Symbols
