/*
 * Wraps the one-frame glyph canvas in a view that redraws on a clock, choosing both the redraw
 * interval and the time to draw from animating().
 */
#include "velmora/eegmode/EEGModeGlyph.hpp"

#include "kit/ui/CanvasView.hpp"
#include "velmora/eegmode/EEGModeGlyphCanvas.hpp"

#include <cmath>
#include <optional>

namespace velmora {

double EEGModeGlyph::time(double clock) const
{
    if (!animating()) {
        return stillTime;
    }
    // Folding by an hour keeps the sine arguments small. The motions still join up at the fold:
    // the wave's 0.75 cycles a second make 2700 whole cycles, a 90-degree sweep 900 whole turns. A
    // non-finite clock yields NaN and takes the still pose.
    const double folded = std::fmod(clock, 3600.0);
    return std::isfinite(folded) ? folded : stillTime;
}

kit::View EEGModeGlyph::view() const
{
    const EEGModeGlyph glyph = *this;
    const std::optional<double> interval = animating() ? std::optional<double>(frameInterval) : std::nullopt;
    return kit::CanvasView(
               [glyph](kit::Canvas& canvas, const kit::Rect& frame, double clock) {
                   EEGModeGlyphCanvas(glyph.status, glyph.size, glyph.time(clock), glyph.emphasized)
                       .draw(canvas, frame);
               },
               interval)
        .frame(size, size);
}

} // namespace velmora
