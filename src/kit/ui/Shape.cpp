#include "kit/ui/Shape.hpp"

#include <algorithm>

namespace kit {

Shape Shape::rectangle()
{
    return Shape{};
}

Shape Shape::roundedRectangle(double radius, CornerStyle style)
{
    Shape s;
    s.kind_ = Kind::roundedRectangle;
    s.radius_ = radius;
    s.continuous_ = style == CornerStyle::continuous;
    return s;
}

Shape Shape::capsule(CornerStyle style)
{
    Shape s;
    s.kind_ = Kind::capsule;
    s.continuous_ = style == CornerStyle::continuous;
    return s;
}

Shape Shape::circle()
{
    Shape s;
    s.kind_ = Kind::circle;
    return s;
}
Shape Shape::ellipse()
{
    Shape s;
    s.kind_ = Kind::ellipse;
    return s;
}

Shape Shape::custom(std::function<Path(const Rect&)> build)
{
    Shape s;
    s.kind_ = Kind::custom;
    s.custom_ = std::make_shared<const std::function<Path(const Rect&)>>(std::move(build));
    return s;
}

Shape Shape::inset(double amount) const
{
    Shape s = *this;
    s.inset_ += amount;
    return s;
}

Path Shape::path(const Rect& outer) const
{
    const Rect r = outer.insetBy(inset_, inset_);
    switch (kind_) {
    case Kind::rectangle:
        return Path::rect(r);
    case Kind::roundedRectangle:
        // An inset rounded rectangle keeps its curve concentric with the outer one.
        return Path::roundedRect(r, std::max(0.0, radius_ - inset_), continuous_);
    case Kind::capsule:
        return Path::roundedRect(r, std::min(r.width, r.height) / 2, continuous_);
    case Kind::circle: {
        const double d = std::min(r.width, r.height);
        return Path::ellipse({r.midX() - d / 2, r.midY() - d / 2, d, d});
    }
    case Kind::ellipse:
        return Path::ellipse(r);
    case Kind::custom:
        return (*custom_)(r);
    }
    return {};
}

namespace {
bool within(const Rect& inner, const Rect& outer)
{
    return !outer.isEmpty() && inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}
} // namespace

bool Shape::covers(const Rect& frame, const Rect& r) const
{
    const Rect box = frame.insetBy(inset_, inset_);
    if (!within(r, box))
        return false;
    double radius = 0;
    switch (kind_) {
    case Kind::rectangle:
        return true;
    case Kind::roundedRectangle:
        radius = std::max(0.0, radius_ - inset_);
        break;
    case Kind::capsule:
        radius = std::min(box.width, box.height) / 2;
        break;
    case Kind::circle:
    case Kind::ellipse:
    case Kind::custom:
        return false;
    }
    // A corner's curve stays within its radius of the corner (a continuous
    // one eases in over about one and a half radii): between the corners the
    // edges are straight, so a band clear of the curves lies wholly inside.
    const double reach = radius * (continuous_ ? 1.6 : 1);
    return within(r, box.insetBy(reach, 0)) || within(r, box.insetBy(0, reach));
}

} // namespace kit
