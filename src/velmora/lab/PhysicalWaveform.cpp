#include "velmora/lab/PhysicalWaveform.hpp"

#include "kit/ui/CanvasView.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/StrokeStyle.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

bool PhysicalWaveform::trace(const std::vector<double>& samples, std::optional<double> fixedHalfRange,
                             const kit::Rect& bounds, std::vector<kit::Point>& points)
{
    points.clear();
    const std::size_t n = samples.size();
    if (n < 2) {
        return false;
    }
    double sum = 0;
    for (const double s : samples) {
        sum += s;
    }
    const double mean = sum / static_cast<double>(n);
    if (!std::isfinite(mean)) {
        return false;
    }
    double half = 0;
    if (fixedHalfRange) {
        half = *fixedHalfRange;
    } else {
        for (const double s : samples) {
            half = std::max(half, std::abs(s - mean));
        }
    }
    if (!std::isfinite(half)) {
        return false;
    }
    // The floor keeps two equal samples on the centre line instead of dividing zero by zero.
    half = std::max(half, 0.000001);
    const double w = bounds.width;
    const double h = bounds.height;
    points.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        // A finite mean leaves every sample finite; a difference that overflows is clamped like any other.
        const double v = std::clamp((samples[k] - mean) / half, -1.0, 1.0);
        points.push_back({bounds.x + w * static_cast<double>(k) / static_cast<double>(n - 1),
                          bounds.y + h * (0.5 - 0.44 * v)});
    }
    return true;
}

void PhysicalWaveform::draw(kit::Canvas& canvas, const kit::Rect& bounds) const
{
    kit::StrokeStyle thin;
    thin.lineWidth = 1;
    thin.lineCap = kit::LineCap::butt;
    thin.lineJoin = kit::LineJoin::miter;
    kit::Path centre;
    centre.moveTo({bounds.x, bounds.y + bounds.height / 2});
    centre.lineTo({bounds.x + bounds.width, bounds.y + bounds.height / 2});
    canvas.stroke(centre, thin, DazirTheme::line(), bounds);
    if (!samples) {
        return;
    }
    // The lab redraws its curves twice a second; their points go into one buffer kept for the thread.
    thread_local std::vector<kit::Point> points;
    if (!trace(*samples, fixedHalfRange, bounds, points)) {
        return;
    }
    kit::Path curve;
    curve.moveTo(points.front());
    for (std::size_t k = 1; k < points.size(); ++k) {
        curve.lineTo(points[k]);
    }
    canvas.stroke(curve, thin, DazirTheme::sea(), bounds);
}

kit::View PhysicalWaveform::body() const
{
    return kit::CanvasView([wave = *this](kit::Canvas& canvas, const kit::Rect& frame, double) {
               wave.draw(canvas, frame);
           })
        .accessibilityElement()
        .accessibilityLabel(L10n::text("真实传感器波形，缺失时留空"));
}

} // namespace velmora
