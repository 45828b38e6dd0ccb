/*
 * Value types for layout and drawing: points, sizes, rectangles, insets, size proposals,
 * alignments and affine transforms. The operations return new values and leave their operands
 * unchanged. Rectangles are stored as origin and size, with y growing downwards from the top edge,
 * and the far edges are computed when needed. Transforms are built by the static makers, chained
 * with `then` and applied to points or to whole rectangles.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kit {

// Plain geometric values in points. Grouped in one header because every layer
// file needs all of them together and none carries behaviour of its own.

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    Point center() const { return {midX(), midY()}; }
    // The near edges are inside and the far edges outside, so a point on the border shared by two
    // adjacent rectangles belongs to one of them, not both.
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < maxX() && p.y < maxY(); }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Negative amounts grow the rectangle. The size is not clamped: an inset of 6 on a width of 10
    // gives -2, which isEmpty reports as empty.
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    Rect inset(const EdgeInsets& e) const
    {
        // Unlike insetBy, sizes stop at zero. The origin still moves by the full leading and top
        // insets, even when these exceed the size.
        return {x + e.leading, y + e.top, std::max(0.0, width - e.leading - e.trailing),
                std::max(0.0, height - e.top - e.bottom)};
    }
    Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
    Rect united(const Rect& o) const
    {
        // An empty side is skipped rather than merged, so a union can be gathered starting from a
        // default Rect without being stretched to (0, 0). When both are empty the result is `o`.
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        const double l = std::min(x, o.x), t = std::min(y, o.y);
        return {l, t, std::max(maxX(), o.maxX()) - l, std::max(maxY(), o.maxY()) - t};
    }
    // The common part; an empty rectangle when there is none.
    Rect intersected(const Rect& o) const
    {
        const double l = std::max(x, o.x), t = std::max(y, o.y);
        const double r = std::min(maxX(), o.maxX()), b = std::min(maxY(), o.maxY());
        // Rectangles that merely touch have r == l or b == t and give the default Rect at the
        // origin, so the position of an empty result carries no meaning.
        return r > l && b > t ? Rect{l, t, r - l, b - t} : Rect{};
    }
    bool intersects(const Rect& o) const
    {
        // Touching edges do not count. Size is not checked: a zero-width rectangle at x = 5
        // intersects one spanning 0 to 10 if their heights overlap, though `intersected` returns
        // an empty one.
        return x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A parent's offer to a child: an absent dimension asks for the child's ideal
// size, zero for its minimum and infinity for its maximum.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;

    static ProposedSize zero() { return {0.0, 0.0}; }
    static ProposedSize infinity()
    {
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    }
    static ProposedSize of(Size s) { return {s.width, s.height}; }
    Size replacingUnspecified(double w = 10, double h = 10) const
    {
        // Fills in just the absent dimensions; zero and infinity are real offers and pass through.
        return {width.value_or(w), height.value_or(h)};
    }
    friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

// A point in a unit square: (0, 0) is top-leading, (1, 1) bottom-trailing.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    static constexpr UnitPoint topLeading() { return {0, 0}; }
    static constexpr UnitPoint top() { return {0.5, 0}; }
    static constexpr UnitPoint topTrailing() { return {1, 0}; }
    static constexpr UnitPoint leading() { return {0, 0.5}; }
    static constexpr UnitPoint center() { return {0.5, 0.5}; }
    static constexpr UnitPoint trailing() { return {1, 0.5}; }
    static constexpr UnitPoint bottomLeading() { return {0, 1}; }
    static constexpr UnitPoint bottom() { return {0.5, 1}; }
    static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
    // Fractions outside 0 to 1 are not clamped and land outside the rectangle. For x = 10 and
    // width = 200, `trailing` gives 210.
    Point in(const Rect& r) const { return {r.x + x * r.width, r.y + y * r.height}; }
    friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};

enum class HAlign { leading, center, trailing };
enum class VAlign { top, center, bottom, firstTextBaseline, lastTextBaseline };

struct Alignment {
    HAlign horizontal = HAlign::center;
    VAlign vertical = VAlign::center;
    static constexpr Alignment center() { return {HAlign::center, VAlign::center}; }
    static constexpr Alignment top() { return {HAlign::center, VAlign::top}; }
    static constexpr Alignment bottom() { return {HAlign::center, VAlign::bottom}; }
    static constexpr Alignment leading() { return {HAlign::leading, VAlign::center}; }
    static constexpr Alignment trailing() { return {HAlign::trailing, VAlign::center}; }
    static constexpr Alignment topLeading() { return {HAlign::leading, VAlign::top}; }
    static constexpr Alignment topTrailing() { return {HAlign::trailing, VAlign::top}; }
    static constexpr Alignment bottomLeading() { return {HAlign::leading, VAlign::bottom}; }
    static constexpr Alignment bottomTrailing() { return {HAlign::trailing, VAlign::bottom}; }
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

enum class Axis { horizontal, vertical };

// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static Transform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform rotation(double radians)
    {
        const double cs = std::cos(radians), sn = std::sin(radians);
        // A quarter turn takes (1, 0) to (0, 1), which is clockwise on screen because y grows
        // downwards.
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Scale or rotate about a point: move the point to the origin, apply, move back.
    static Transform about(Point p, const Transform& t)
    {
        // Scaling by 2 about x = 10 takes 15 to 5, then 10, then 20, while 10 itself stays put.
        return translation(-p.x, -p.y).then(t).then(translation(p.x, p.y));
    }
    // This transform followed by `o`.
    Transform then(const Transform& o) const
    {
        // Order matters: moving by 10 and then doubling takes x = 1 to 22, doubling first takes it
        // to 12. This transform's translation also passes through `o`, hence the tx and ty
        // products.
        return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
                c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    std::optional<Transform> inverted() const
    {
        const double det = a * d - b * c;
        // A zero determinant means the plane collapses, as with scaling(0, 1), and no inverse
        // exists. Callers must handle the absent result.
        if (det == 0 || !std::isfinite(det))
            return std::nullopt;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone through the inverted matrix: for x' = 2x + 10 the inverse is x
        // = 0.5x' - 5.
        return Transform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }
    // The comparison is exact, so a full turn made by `rotation` can fail it through rounding in
    // the sine.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    Rect mapBounds(const Rect& r) const
    {
        // All four corners are needed, since a rotation can make any of them the extreme one. The
        // result is the upright box around them: a 10 x 4 rectangle at the origin turned by a
        // quarter becomes {-4, 0, 4, 10}.
        const Point p[4] = {apply({r.x, r.y}), apply({r.maxX(), r.y}), apply({r.x, r.maxY()}),
                            apply({r.maxX(), r.maxY()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (const auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

} // namespace kit
