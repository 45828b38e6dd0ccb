/*
 * Describes what a shape, text or symbol is drawn with: a plain colour or one of three gradients,
 * held in a single variant. The converting constructors let a colour or gradient be passed where a
 * Paint is expected. Paints are plain values that own their gradient stops, so changing the
 * opacity yields a new paint and leaves the source as it was.
 */
#pragma once

#include "kit/ui/Color.hpp"
#include "kit/ui/Geometry.hpp"

#include <variant>
#include <vector>

namespace kit {

struct GradientStop {
    Color color;
    double location = 0;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Start and end are unit points of the shape's bounds.
struct LinearGradient {
    std::vector<GradientStop> stops;
    UnitPoint start = UnitPoint::top();
    UnitPoint end = UnitPoint::bottom();
    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

struct RadialGradient {
    std::vector<GradientStop> stops;
    UnitPoint center = UnitPoint::center();
    double startRadius = 0;
    double endRadius = 1;
    friend bool operator==(const RadialGradient&, const RadialGradient&) = default;
};

// Angles in degrees, clockwise from the positive x axis (y grows downwards).
struct AngularGradient {
    std::vector<GradientStop> stops;
    UnitPoint center = UnitPoint::center();
    double startAngle = 0;
    friend bool operator==(const AngularGradient&, const AngularGradient&) = default;
};

// What fills or strokes a shape, draws a text or a symbol.
struct Paint {
    std::variant<Color, LinearGradient, RadialGradient, AngularGradient> value = Color{};

    Paint() = default;
    Paint(Color c) : value(c) {}
    Paint(LinearGradient g) : value(std::move(g)) {}
    Paint(RadialGradient g) : value(std::move(g)) {}
    Paint(AngularGradient g) : value(std::move(g)) {}

    // Spreads the colours evenly from 0 to 1: three colours land at 0, 0.5 and 1. A single colour
    // sits at 0, which avoids dividing by zero, and an empty list gives a gradient without stops.
    static Paint linear(std::vector<Color> colors, UnitPoint start, UnitPoint end)
    {
        LinearGradient g;
        for (std::size_t i = 0; i < colors.size(); ++i)
            g.stops.push_back({colors[i], colors.size() < 2 ? 0.0 : double(i) / double(colors.size() - 1)});
        g.start = start;
        g.end = end;
        return g;
    }
    // Null when the paint holds a gradient. The pointer refers into this paint, so it must not
    // outlive it.
    const Color* color() const { return std::get_if<Color>(&value); }
    Paint opacity(double o) const;
    friend bool operator==(const Paint&, const Paint&) = default;
};

inline Paint Paint::opacity(double o) const
{
    Paint p = *this;
    auto scale = [o](std::vector<GradientStop>& s) {
        for (auto& st : s)
            st.color = st.color.opacity(o);
    };
    // The visitor takes a mutable reference and so edits the copy in place; a new gradient type
    // needs a `stops` member to pass through here.
    std::visit(
        [&](auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Color>)
                v = v.opacity(o);
            else
                scale(v.stops);
        },
        p.value);
    return p;
}

} // namespace kit
