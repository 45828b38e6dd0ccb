#pragma once

#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/StrokeStyle.hpp"

#include <functional>
#include <memory>

namespace kit {

class View;

enum class CornerStyle { circular, continuous };

// A shape is an outline fitted to a rectangle. It is a value: rectangles,
// rounded rectangles, capsules, circles, ellipses and paths drawn by a function.
class Shape {
  public:
    enum class Kind { rectangle, roundedRectangle, capsule, circle, ellipse, custom };

    static Shape rectangle();
    static Shape roundedRectangle(double radius, CornerStyle style = CornerStyle::circular);
    static Shape capsule(CornerStyle style = CornerStyle::circular);
    static Shape circle();
    static Shape ellipse();
    static Shape custom(std::function<Path(const Rect&)> build);

    Path path(const Rect& r) const;
    // Whether the shape drawn in `frame` covers every point of `r`. May say no
    // when unsure (ellipses, custom shapes).
    bool covers(const Rect& frame, const Rect& r) const;
    Kind kind() const { return kind_; }
    // The same shape drawn in a rectangle shrunk by `amount` on every side.
    Shape inset(double amount) const;

    // Views of this shape: filled, stroked centred on its edge, or stroked inside it.
    View fill(const Paint& paint) const;
    View stroke(const Paint& paint, const StrokeStyle& style) const;
    View stroke(const Paint& paint, double lineWidth = 1) const;
    View strokeBorder(const Paint& paint, const StrokeStyle& style) const;
    View strokeBorder(const Paint& paint, double lineWidth = 1) const;

  private:
    Kind kind_ = Kind::rectangle;
    double radius_ = 0;
    bool continuous_ = false;
    double inset_ = 0;
    std::shared_ptr<const std::function<Path(const Rect&)>> custom_;
};

} // namespace kit
