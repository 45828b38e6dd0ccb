#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/Input.hpp"

#include <optional>

namespace kit {

// How a view looks while it is absent, so that an animated insertion moves it
// from that look to its own and an animated removal the other way: faded out,
// moved in from an edge (by its own size) or by a distance, scaled. Reduced
// motion shows and hides it at once.
struct Transition {
    double opacity = 1;
    std::optional<Edge> edge; // slides in from and out to this edge
    Size offset{};
    double scale = 1;

    static Transition identity() { return {}; }
    static Transition opacityFade() { return {0, std::nullopt, {}, 1}; }
    static Transition move(Edge edge) { return {1, edge, {}, 1}; }
    static Transition offsetBy(double x, double y) { return {1, std::nullopt, {x, y}, 1}; }
    static Transition scaled(double scale = 0) { return {1, std::nullopt, {}, scale}; }
    // Both at once: opacities and scales multiply, movements add.
    Transition combined(const Transition& other) const
    {
        return {opacity * other.opacity,
                edge ? edge : other.edge,
                {offset.width + other.offset.width, offset.height + other.offset.height},
                scale * other.scale};
    }
    // The absent look's movement for a view with `frame`, in points.
    Size displacement(const Rect& frame) const
    {
        Size d = offset;
        if (edge == Edge::top)
            d.height -= frame.height;
        else if (edge == Edge::bottom)
            d.height += frame.height;
        else if (edge == Edge::leading)
            d.width -= frame.width;
        else if (edge == Edge::trailing)
            d.width += frame.width;
        return d;
    }
};

struct Element;
class DrawContext;

// The look of `e` a `progress` of the way from absent (0) to present (1).
Transform transitionTransform(const Element& e, const Transition& t, double progress);
double transitionOpacity(const Transition& t, double progress);
// Draws `e`'s content faded to `opacity` (overlapping drawings fade as one picture).
void drawFaded(const Element& e, DrawContext& ctx, double opacity);

} // namespace kit
