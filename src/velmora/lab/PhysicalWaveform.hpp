#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

/// A stretch of raw sensor samples, in the sensor's unit, drawn from left to right around their mean over a
/// centre line; blank but for the centre line when there is nothing to draw. With `fixedHalfRange` the
/// vertical scale stays put between redraws and larger swings are cut at the limits; without it the
/// largest deviation touches 6 % or 94 % of the height. A value that draws what it is given.
struct PhysicalWaveform {
    /// Shared, so that the evaluations of a page hand the same samples to each redraw without a copy.
    std::shared_ptr<const std::vector<double>> samples;
    /// When set, the deviation from the mean that reaches the top or bottom limit.
    std::optional<double> fixedHalfRange;

    PhysicalWaveform(std::vector<double> values, std::optional<double> halfRange = std::nullopt)
        : samples(std::make_shared<const std::vector<double>>(std::move(values))), fixedHalfRange(halfRange)
    {
    }

    /// The curve's points in `bounds` into `points` (cleared first, its capacity kept): sample k of n at
    /// x = w·k/(n−1), y = h·(0.5 − 0.44·v) with v the deviation from the mean over the half range, clamped
    /// to ±1. False, with no points, for fewer than two samples or when the samples' mean or half range is
    /// not finite: numbers near the largest double overflow the sum, and a curve of NaN would show nothing
    /// a reader could trust, so the centre line stands alone.
    static bool trace(const std::vector<double>& samples, std::optional<double> fixedHalfRange,
                      const kit::Rect& bounds, std::vector<kit::Point>& points);

    /// The centre line and the curve in `bounds`.
    void draw(kit::Canvas& canvas, const kit::Rect& bounds) const;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
