#pragma once

// Building blocks for the symbol drawings, shared by the files that fill the one symbol table.

#include "kit/ui/Symbols.hpp"

#include <cmath>
#include <initializer_list>
#include <map>
#include <numbers>
#include <string>

namespace kit::Symbols::shapes {

constexpr double pi = std::numbers::pi;

inline Path line(std::initializer_list<Point> pts)
{
    Path p;
    bool first = true;
    for (Point q : pts) {
        if (first)
            p.moveTo(q);
        else
            p.lineTo(q);
        first = false;
    }
    return p;
}

inline Path polygon(std::initializer_list<Point> pts)
{
    Path p = line(pts);
    p.close();
    return p;
}

inline Path circle(double cx, double cy, double r)
{
    return Path::ellipse({cx - r, cy - r, 2 * r, 2 * r});
}

inline Path star(double cx, double cy, double outer, double inner, int points, double rotation = -pi / 2)
{
    Path p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = rotation + i * pi / points;
        const Point q{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.close();
    return p;
}

// A four-pointed sparkle with concave sides.
inline Path sparkle(double cx, double cy, double r)
{
    Path p;
    const double k = 0.18 * r;
    p.moveTo({cx, cy - r});
    p.quadTo({cx + k, cy - k}, {cx + r, cy});
    p.quadTo({cx + k, cy + k}, {cx, cy + r});
    p.quadTo({cx - k, cy + k}, {cx - r, cy});
    p.quadTo({cx - k, cy - k}, {cx, cy - r});
    p.close();
    return p;
}

inline SymbolLayer stroke(Path p, bool secondary = false, double scale = 1)
{
    return {std::move(p), false, secondary, FillRule::nonZero, scale};
}
inline SymbolLayer fill(Path p, bool secondary = false, FillRule rule = FillRule::nonZero)
{
    return {std::move(p), true, secondary, rule, 1};
}

inline Path arc(double cx, double cy, double r, double a0, double a1)
{
    Path p;
    p.addArc({cx, cy}, r, a0, a1, true);
    return p;
}

// A stroked arrow from one point to another with an open head at the end.
inline Path arrow(Point from, Point to, double head = 0.16)
{
    const double a = std::atan2(to.y - from.y, to.x - from.x);
    Path p;
    p.moveTo(from);
    p.lineTo(to);
    p.moveTo({to.x - head * std::cos(a - pi / 4), to.y - head * std::sin(a - pi / 4)});
    p.lineTo(to);
    p.lineTo({to.x - head * std::cos(a + pi / 4), to.y - head * std::sin(a + pi / 4)});
    return p;
}

// A filled arrow head whose tip points along the angle.
inline Path arrowHead(Point tip, double angle, double size = 0.16)
{
    const Point back{tip.x - size * std::cos(angle), tip.y - size * std::sin(angle)};
    const double nx = -std::sin(angle) * size * 0.6, ny = std::cos(angle) * size * 0.6;
    Path p;
    p.moveTo(tip);
    p.lineTo({back.x + nx, back.y + ny});
    p.lineTo({back.x - nx, back.y - ny});
    p.close();
    return p;
}

// A ring with a mark punched through it, for the filled "….circle.fill" forms.
inline SymbolLayer discWithHole(const Path& mark)
{
    Path p = circle(0.5, 0.5, 0.46);
    p.addPath(mark);
    return fill(std::move(p), false, FillRule::evenOdd);
}

inline Path drop()
{
    Path p;
    p.moveTo({0.5, 0.08});
    p.cubicTo({0.62, 0.3}, {0.8, 0.45}, {0.8, 0.64});
    p.cubicTo({0.8, 0.82}, {0.66, 0.93}, {0.5, 0.93});
    p.cubicTo({0.34, 0.93}, {0.2, 0.82}, {0.2, 0.64});
    p.cubicTo({0.2, 0.45}, {0.38, 0.3}, {0.5, 0.08});
    p.close();
    return p;
}

inline Path leaf()
{
    Path p;
    p.moveTo({0.16, 0.86});
    p.cubicTo({0.12, 0.4}, {0.45, 0.14}, {0.88, 0.12});
    p.cubicTo({0.9, 0.56}, {0.6, 0.88}, {0.16, 0.86});
    p.close();
    return p;
}

using Table = std::map<std::string, SymbolGlyph>;

// Each adds its family of drawings to the table.
void addInterfaceSymbols(Table& t);
void addActivitySymbols(Table& t);
void addEverydaySymbols(Table& t);
void addWorldToolSymbols(Table& t);

} // namespace kit::Symbols::shapes
