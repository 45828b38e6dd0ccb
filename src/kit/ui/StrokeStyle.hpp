/*
 * Describes how a line is stroked as a plain value; two styles are equal only when all members
 * match, dash pattern included.
 */
#pragma once

#include <vector>

namespace kit {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

} // namespace kit
