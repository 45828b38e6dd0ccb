/*
 * Builds vector outlines and answers questions about them: their bounds, and whether a point lies
 * inside. The shape builders all reduce to moveTo, lineTo, cubicTo and close, which append to one
 * element list. Those four also keep the current point and the start of the open subpath up to
 * date, and later calls continue from there. Reading methods walk the same list, and contains
 * repeats that tracking with its own local points.
 */
#include "kit/ui/Path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {

void Path::moveTo(Point p)
{
    elements_.push_back({Verb::move, {p, {}, {}}});
    current_ = start_ = p;
}

void Path::lineTo(Point p)
{
    // A path that begins with a line or curve first gets a move to the current point, so a
    // non-empty list starts with a move.
    if (elements_.empty())
        moveTo(current_);
    elements_.push_back({Verb::line, {p, {}, {}}});
    current_ = p;
}

void Path::quadTo(Point c, Point e)
{
    // Raises the quadratic to the identical cubic by placing each control point two thirds of the
    // way from an end to `c`. From (0,0) with control (3,3) to (6,0), the controls become (2,2)
    // and (4,2).
    const Point s = current_;
    cubicTo({s.x + 2.0 / 3.0 * (c.x - s.x), s.y + 2.0 / 3.0 * (c.y - s.y)},
            {e.x + 2.0 / 3.0 * (c.x - e.x), e.y + 2.0 / 3.0 * (c.y - e.y)}, e);
}

void Path::cubicTo(Point c1, Point c2, Point e)
{
    if (elements_.empty())
        moveTo(current_);
    elements_.push_back({Verb::cubic, {c1, c2, e}});
    current_ = e;
}

void Path::close()
{
    if (elements_.empty())
        return;
    elements_.push_back({Verb::close, {}});
    // The pen returns to the subpath's start, so a line added next without a move begins there.
    current_ = start_;
}

void Path::addRect(const Rect& r)
{
    moveTo({r.x, r.y});
    lineTo({r.maxX(), r.y});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.x, r.maxY()});
    close();
}

void Path::addEllipse(const Rect& r)
{
    // Four cubic quarter arcs; kappa places the control points on the tangents.
    constexpr double k = 0.5522847498307936;
    const double cx = r.midX(), cy = r.midY(), rx = r.width / 2, ry = r.height / 2;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    cubicTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    close();
}

void Path::addRoundedRect(const Rect& r, double radius, bool continuous)
{
    // An empty rectangle adds nothing. Returning here also keeps `half` positive, as std::clamp
    // needs a lower bound no greater than its upper one.
    if (r.width <= 0 || r.height <= 0)
        return;
    const double half = std::min(r.width, r.height) / 2;
    radius = std::clamp(radius, 0.0, half);
    if (radius <= 0) {
        addRect(r);
        return;
    }
    if (!continuous) {
        constexpr double k = 0.5522847498307936;
        // Distance from the corner to each control point along the edges; a radius of 10 gives
        // about 4.48.
        const double q = radius * (1 - k);
        moveTo({r.x + radius, r.y});
        lineTo({r.maxX() - radius, r.y});
        cubicTo({r.maxX() - q, r.y}, {r.maxX(), r.y + q}, {r.maxX(), r.y + radius});
        lineTo({r.maxX(), r.maxY() - radius});
        cubicTo({r.maxX(), r.maxY() - q}, {r.maxX() - q, r.maxY()}, {r.maxX() - radius, r.maxY()});
        lineTo({r.x + radius, r.maxY()});
        cubicTo({r.x + q, r.maxY()}, {r.x, r.maxY() - q}, {r.x, r.maxY() - radius});
        lineTo({r.x, r.y + radius});
        cubicTo({r.x, r.y + q}, {r.x + q, r.y}, {r.x + radius, r.y});
        close();
        return;
    }
    // The smoothed corner starts about 1.53 radii from the corner and is built of
    // three cubic pieces, so the curvature grows gently instead of jumping at the
    // tangent point. Where the sides are too short for that, the radius shrinks.
    constexpr double extent = 1.52866483;
    // In a 40 by 40 rectangle `half` is 20, so a requested radius of 20 shrinks to about 13.08.
    // The corner then reaches exactly 20 along each side, and neighbouring corners meet without
    // overlapping.
    const double rr = std::min(radius, half / extent);
    const double e = extent * rr;
    // Offsets of one corner, described for the top-right corner in local terms
    // (a = along the incoming edge towards the corner, b = away from it).
    struct C {
        double a, b;
    };
    // Read in threes: two control points, then the end of the piece. Together with the starting
    // point (extent, 0) the list is symmetric, so reversing it and swapping a and b gives the same
    // corner.
    const C pts[] = {{1.08849296, 0},          {0.86840694, 0},          {0.63149399, 0.07491100},
                     {0.37282383, 0.16905956}, {0.16905956, 0.37282383}, {0.07491100, 0.63149399},
                     {0, 0.86840694},          {0, 1.08849296},          {0, extent}};
    // Maps corner-local (a, b) to a point for each of the four corners, walking clockwise.
    auto corner = [&](int which, double a, double b) -> Point {
        switch (which) {
        case 0:
            return {r.maxX() - a * rr, r.y + b * rr}; // top-right
        case 1:
            return {r.maxX() - b * rr, r.maxY() - a * rr}; // bottom-right
        case 2:
            return {r.x + a * rr, r.maxY() - b * rr}; // bottom-left
        default:
            return {r.x + b * rr, r.y + a * rr}; // top-left
        }
    };
    // Starts on the top edge just past the top-left corner. Each pass draws the straight edge up
    // to a corner and then the corner, and the last one ends back at this point.
    moveTo({r.x + e, r.y});
    for (int c = 0; c < 4; ++c) {
        lineTo(corner(c, extent, 0));
        for (int i = 0; i < 9; i += 3)
            cubicTo(corner(c, pts[i].a, pts[i].b), corner(c, pts[i + 1].a, pts[i + 1].b),
                    corner(c, pts[i + 2].a, pts[i + 2].b));
    }
    close();
}

void Path::addArc(Point c, double radius, double a0, double a1, bool clockwise)
{
    // Split into pieces of at most a quarter turn, each one cubic.
    double sweep = a1 - a0;
    const double tau = 2 * std::numbers::pi;
    // Clockwise means a growing angle here, as y points down. Going clockwise from 0 to -90
    // degrees therefore becomes a sweep of 270 degrees.
    if (clockwise && sweep < 0)
        sweep += tau * std::ceil(-sweep / tau);
    if (!clockwise && sweep > 0)
        sweep -= tau * std::ceil(sweep / tau);
    // The small subtraction keeps rounding from cutting an exact quarter turn in two. At least one
    // piece is used, so a zero sweep does not divide by zero.
    const int n = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / n;
    Point p0{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    // An arc added to a non-empty path is joined to it by a straight line; call moveTo first to
    // start a separate subpath.
    if (elements_.empty())
        moveTo(p0);
    else
        lineTo(p0);
    for (int i = 0; i < n; ++i) {
        const double s = a0 + step * i, e = s + step;
        // Length of the control handles relative to the radius, about 0.552 for a quarter turn. A
        // negative step makes it negative, which turns the handles round for a counterclockwise
        // arc.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const Point ps{c.x + radius * std::cos(s), c.y + radius * std::sin(s)};
        const Point pe{c.x + radius * std::cos(e), c.y + radius * std::sin(e)};
        cubicTo({ps.x - k * radius * std::sin(s), ps.y + k * radius * std::cos(s)},
                {pe.x + k * radius * std::sin(e), pe.y - k * radius * std::cos(e)}, pe);
    }
}

void Path::addPath(const Path& other, const Transform& t)
{
    // Replaying through the public methods keeps the current and start points right for whatever
    // is added next. `other` must be a different path, since these calls grow this list during the
    // loop.
    for (const auto& el : other.elements_) {
        switch (el.verb) {
        case Verb::move:
            moveTo(t.apply(el.p[0]));
            break;
        case Verb::line:
            lineTo(t.apply(el.p[0]));
            break;
        case Verb::cubic:
            cubicTo(t.apply(el.p[0]), t.apply(el.p[1]), t.apply(el.p[2]));
            break;
        case Verb::close:
            close();
            break;
        }
    }
}

// Boxes the control points as well as the ends, so the result can be larger than the curve itself:
// a cubic with y values 0, 2, 2, 0 rises only to 1.5 but reports a height of 2. An empty path
// gives a zero rectangle.
Rect Path::bounds() const
{
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (const auto& el : elements_) {
        const int n = el.verb == Verb::cubic ? 3 : el.verb == Verb::close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point p = el.p[i];
            if (!any) {
                l = r = p.x;
                t = b = p.y;
                any = true;
            }
            l = std::min(l, p.x);
            r = std::max(r, p.x);
            t = std::min(t, p.y);
            b = std::max(b, p.y);
        }
    }
    return {l, t, r - l, b - t};
}

Path Path::transformed(const Transform& t) const
{
    Path p;
    p.addPath(*this, t);
    return p;
}

// Casts a ray from `q` towards larger x and counts the edges it meets, both plainly and signed by
// their direction.
bool Path::contains(Point q, FillRule rule) const
{
    int winding = 0, crossings = 0;
    Point cur{}, start{};
    auto edge = [&](Point a, Point b) {
        // An end exactly on the ray counts as above it, so a vertex shared by two edges is not
        // counted twice when the outline passes through. Horizontal edges never pass this test,
        // which keeps the division below from meeting zero.
        if ((a.y <= q.y) != (b.y <= q.y)) {
            const double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > q.x) {
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            }
        }
    };
    for (const auto& el : elements_) {
        switch (el.verb) {
        case Verb::move:
            // A subpath left open is treated as closed by a straight edge, here and after the
            // loop.
            if (cur != start)
                edge(cur, start);
            cur = start = el.p[0];
            break;
        case Verb::line:
            edge(cur, el.p[0]);
            cur = el.p[0];
            break;
        case Verb::cubic: {
            // A curve stays within its control points' box. Wholly above,
            // below or left of the ray it crosses nothing; wholly right of
            // the point it crosses as its chord does (the sides of its ends
            // decide): only a curve around the point is flattened.
            const double lowX = std::min({cur.x, el.p[0].x, el.p[1].x, el.p[2].x});
            const double highX = std::max({cur.x, el.p[0].x, el.p[1].x, el.p[2].x});
            const double lowY = std::min({cur.y, el.p[0].y, el.p[1].y, el.p[2].y});
            const double highY = std::max({cur.y, el.p[0].y, el.p[1].y, el.p[2].y});
            if (highY <= q.y || lowY > q.y || highX <= q.x) {
                cur = el.p[2];
                break;
            }
            if (lowX > q.x) {
                edge(cur, el.p[2]);
                cur = el.p[2];
                break;
            }
            Point prev = cur;
            // The curve becomes 16 chords, and the last, at t = 1, ends on the curve's own end
            // point, leaving no gap before the next element.
            for (int i = 1; i <= 16; ++i) {
                const double t = i / 16.0, u = 1 - t;
                const Point p{u * u * u * cur.x + 3 * u * u * t * el.p[0].x + 3 * u * t * t * el.p[1].x +
                                  t * t * t * el.p[2].x,
                              u * u * u * cur.y + 3 * u * u * t * el.p[0].y + 3 * u * t * t * el.p[1].y +
                                  t * t * t * el.p[2].y};
                edge(prev, p);
                prev = p;
            }
            cur = el.p[2];
            break;
        }
        case Verb::close:
            edge(cur, start);
            cur = start;
            break;
        }
    }
    if (cur != start)
        edge(cur, start);
    // Two nested rectangles drawn in the same direction give a winding of 2 and two crossings for
    // a point in the inner one: inside by nonZero, outside by evenOdd.
    return rule == FillRule::nonZero ? winding != 0 : (crossings % 2) == 1;
}

Path Path::rect(const Rect& r)
{
    Path p;
    p.addRect(r);
    return p;
}
Path Path::ellipse(const Rect& r)
{
    Path p;
    p.addEllipse(r);
    return p;
}
Path Path::roundedRect(const Rect& r, double radius, bool continuous)
{
    Path p;
    p.addRoundedRect(r, radius, continuous);
    return p;
}

} // namespace kit
