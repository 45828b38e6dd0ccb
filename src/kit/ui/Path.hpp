#pragma once

#include "kit/ui/Geometry.hpp"

#include <vector>

namespace kit {

enum class FillRule { nonZero, evenOdd };

// A vector outline made of move, line, cubic and close elements.
class Path {
  public:
    enum class Verb { move, line, cubic, close };
    struct Element {
        Verb verb;
        Point p[3];
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void cubicTo(Point c1, Point c2, Point end);
    void close();
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // Corner radius is clamped to half the shorter side. Continuous corners follow
    // a smoothed curve that eases into the straight edges instead of a quarter circle.
    void addRoundedRect(const Rect& r, double radius, bool continuous);
    void addArc(Point center, double radius, double startRadians, double endRadians, bool clockwise);
    void addPath(const Path& other, const Transform& t = {});

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Rect bounds() const;
    Path transformed(const Transform& t) const;
    // Whether `p` lies inside, by the given rule (curves are flattened).
    bool contains(Point p, FillRule rule = FillRule::nonZero) const;

    static Path rect(const Rect& r);
    static Path ellipse(const Rect& r);
    static Path roundedRect(const Rect& r, double radius, bool continuous);

  private:
    std::vector<Element> elements_;
    Point current_{};
    Point start_{};
};

} // namespace kit
