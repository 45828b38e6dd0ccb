/*
 * Converts samples into a polyline and stacks it over a centre line. The path is computed from the
 * rectangle the shape is given when it is drawn, so the points follow the view's size.
 */
#include "velmora/lab/SignalWaveform.hpp"

#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

kit::Path SignalWaveform::trace(const std::vector<double>& samples, const kit::Rect& bounds)
{
    kit::Path path;
    const std::size_t n = samples.size();
    // With one sample the divisor n−1 below would be 0.
    if (n < 2) {
        return path;
    }
    const double w = bounds.width;
    const double h = bounds.height;
    for (std::size_t i = 0; i < n; ++i) {
        // A sample that is not a number would put NaN into the path and blank the whole trace.
        const double c = std::isnan(samples[i]) ? 0.0 : std::clamp(samples[i], -1.0, 1.0);
        // In a 100 × 50 frame at the origin, the middle of three samples has x = 50; c = 1 gives y
        // = 4 and c = −1 gives y = 46.
        const kit::Point p{bounds.x + w * double(i) / double(n - 1), bounds.y + h * (0.5 - 0.42 * c)};
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    return path;
}

kit::View SignalWaveform::body() const
{
    const auto centre = kit::Shape::custom([](const kit::Rect& r) {
        kit::Path line;
        line.moveTo({r.x, r.y + r.height * 0.5});
        line.lineTo({r.x + r.width, r.y + r.height * 0.5});
        return line;
    });
    const auto wave =
        kit::Shape::custom([samples = samples](const kit::Rect& r) { return trace(samples, r); });
    return kit::ZStack({centre.stroke(DazirTheme::line(), 1), wave.stroke(DazirTheme::sea(), 1.2)})
        .accessibilityElement()
        .accessibilityLabel(L10n::text("合成演示波形"));
}

} // namespace velmora
