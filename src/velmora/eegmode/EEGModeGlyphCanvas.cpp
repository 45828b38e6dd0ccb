/*
 * Paints one glyph frame from the status, size and time fixed at construction; it keeps no
 * animation state, so equal inputs give the same picture. draw() finds the centre and radius,
 * fills the dark disc, then lays the ring and finally the wave over it. The ring's form depends on
 * the state's kind and is built from the slash, contact dot, progress and aurora helpers. Line
 * widths scale with the size given at construction, while the radius follows the frame passed to
 * draw().
 */
#include "velmora/eegmode/EEGModeGlyphCanvas.hpp"

#include "kit/ui/CanvasView.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {
namespace {

using Kind = tessavin::EEGModeState::Kind;
// Factor from degrees to radians: arc() and the contact dots work in degrees, while path arcs and
// the standard trigonometry take radians.
constexpr double degrees = std::numbers::pi / 180;

kit::Path circle(kit::Point c, double r)
{
    kit::Path path;
    path.addArc(c, r, 0, 2 * std::numbers::pi, true);
    path.close();
    return path;
}

// An arc through increasing angles (clockwise on screen), in degrees from 3 o'clock.
kit::Path arc(kit::Point c, double r, double from, double to)
{
    kit::Path path;
    path.addArc(c, r, from * degrees, to * degrees, true);
    return path;
}

// The square around the circle's centre line. The outer half of a stroke along that circle lies
// outside it.
kit::Rect circleBox(kit::Point c, double r)
{
    return {c.x - r, c.y - r, 2 * r, 2 * r};
}

kit::StrokeStyle glyphStroke(double width, kit::LineCap cap = kit::LineCap::butt,
                             std::vector<double> dash = {})
{
    kit::StrokeStyle style;
    style.lineWidth = width;
    style.lineCap = cap;
    style.dash = std::move(dash);
    return style;
}

// An index past the end of the contact list counts as unknown and gets the faint muted colour, so
// the list is never read out of range.
kit::Color contactColour(const tessavin::EEGModeStatus::Contact& contact, std::size_t i)
{
    switch (i < contact.size() ? contact[i] : tessavin::PhysiologyContact::unknown) {
    case tessavin::PhysiologyContact::good:
        return DazirTheme::sea();
    case tessavin::PhysiologyContact::fair:
        return EEGModePalette::fair();
    case tessavin::PhysiologyContact::poor:
        return EEGModePalette::rose();
    case tessavin::PhysiologyContact::unknown:
        break;
    }
    return DazirTheme::muted().opacity(0.55);
}

} // namespace

EEGModeGlyphCanvas::EEGModeGlyphCanvas(tessavin::EEGModeStatus status, double size, double time,
                                       bool emphasized)
    : status_(status), size_(size), time_(time), emphasized_(emphasized)
{
}

double EEGModeGlyphCanvas::baseLineWidth() const
{
    // At size 34 this is 1.7; below size 24 the floor of 1.2 takes over so the ring does not fade
    // to a hairline.
    return std::max(0.05 * size_, 1.2);
}

kit::View EEGModeGlyphCanvas::view() const
{
    // The drawing closure captures a copy, because it can run after this object is gone.
    const EEGModeGlyphCanvas frame = *this;
    return kit::CanvasView(
               [frame](kit::Canvas& canvas, const kit::Rect& rect, double) { frame.draw(canvas, rect); })
        .frame(size_, size_);
}

void EEGModeGlyphCanvas::draw(kit::Canvas& canvas, const kit::Rect& frame) const
{
    const kit::Point c{frame.x + frame.width / 2, frame.y + frame.height / 2};
    // A shorter side of 34 gives a radius of 15.4. At 3.2 or less the radius is not positive and
    // nothing is drawn.
    const double r = radius(std::min(frame.width, frame.height));
    if (r <= 0) {
        return;
    }
    canvas.fill(circle(c, r), DazirTheme::ink().opacity(0.74), circleBox(c, r));
    drawRing(canvas, c, r);
    drawWave(canvas, c, r);
}

void EEGModeGlyphCanvas::drawRing(kit::Canvas& canvas, kit::Point c, double r) const
{
    const double L = baseLineWidth();
    const kit::Color tint = EEGModePalette::tint(status_);
    const kit::Rect bounds = circleBox(c, r);
    // Strokes the whole circle; the states below differ in paint and style, and some add a mark on
    // top.
    const auto ring = [&](const kit::Paint& paint, const kit::StrokeStyle& style) {
        canvas.stroke(circle(c, r), style, paint, bounds);
    };
    switch (status_.state.kind) {
    case Kind::off:
        ring(DazirTheme::muted().opacity(emphasized_ ? 0.95 : 0.7), glyphStroke(1));
        break;
    case Kind::noBridge:
        ring(DazirTheme::muted().opacity(0.6), glyphStroke(0.8 * L, kit::LineCap::butt, {2, 2.4}));
        drawSlash(canvas, c, r, DazirTheme::muted().opacity(0.85));
        break;
    case Kind::ready:
        ring(DazirTheme::sea().opacity(0.6), glyphStroke(0.8 * L));
        break;
    case Kind::scanning:
    case Kind::connecting:
    case Kind::choosingDevice:
    case Kind::recovering: {
        // A faint full ring lies under a dashed arc of 250 degrees that turns with time. At 90
        // degrees a second a turn takes 4 seconds; recovering uses 60, so 6 seconds.
        ring(tint.opacity(0.18), glyphStroke(L));
        const double speed = status_.state.kind == Kind::recovering ? 60 : 90;
        const double start = speed * time_;
        canvas.stroke(arc(c, r, start, start + 250), glyphStroke(L, kit::LineCap::round, {2.6, 3.2}), tint,
                      bounds);
        break;
    }
    // The dot sits at 12 o'clock, the point where drawProgress() starts its arc once the baseline
    // runs.
    case Kind::needsBaseline: {
        ring(DazirTheme::muted().opacity(0.32), glyphStroke(L));
        const double dot = std::max(0.06 * size_, 1.6);
        const kit::Point top{c.x, c.y - r};
        canvas.fill(circle(top, dot), DazirTheme::sea(), circleBox(top, dot));
        break;
    }
    case Kind::disconnected:
        ring(EEGModePalette::rose().opacity(0.8), glyphStroke(0.9 * L));
        break;
    case Kind::signal:
        ring(tint.opacity(0.85), glyphStroke(0.9 * L));
        drawContactDots(canvas, c, r);
        break;
    case Kind::calibrating:
        ring(DazirTheme::muted().opacity(0.28), glyphStroke(L));
        drawProgress(canvas, c, r);
        break;
    // Live has no plain ring underneath; drawAurora() strokes both of its layers itself.
    case Kind::live:
        drawAurora(canvas, c, r);
        break;
    case Kind::unavailable:
        ring(EEGModePalette::rose().opacity(0.8), glyphStroke(0.9 * L));
        drawSlash(canvas, c, r, EEGModePalette::rose().opacity(0.85));
        break;
    case Kind::synthetic: {
        // The dashes travel around the ring at 20 degrees a second.
        const double start = 20 * time_;
        // A full turn drawn as an open arc rather than with circle(), whose path starts at 3
        // o'clock every time: moving the arc's start is what moves the dashes.
        canvas.stroke(arc(c, r, start, start + 360), glyphStroke(0.9 * L, kit::LineCap::round, {3, 2.6}),
                      EEGModePalette::violet().opacity(0.9), bounds);
        break;
    }
    }
}

// The same line is stroked twice, wide in ink and then narrow in colour, so the slash stands clear
// of the ring and wave area. At size 34 the widths are 3.06 and 1.36, leaving 0.85 of ink on each
// side. The ends lie about 0.88 of the radius from the centre, inside the ring.
void EEGModeGlyphCanvas::drawSlash(kit::Canvas& canvas, kit::Point c, double r, kit::Color colour) const
{
    kit::Path slash;
    slash.moveTo({c.x - 0.62 * r, c.y + 0.62 * r});
    slash.lineTo({c.x + 0.62 * r, c.y - 0.62 * r});
    const kit::Rect bounds = circleBox(c, r);
    canvas.stroke(slash, glyphStroke(std::max(0.09 * size_, 2.4), kit::LineCap::round), DazirTheme::ink(),
                  bounds);
    canvas.stroke(slash, glyphStroke(std::max(0.04 * size_, 1.1), kit::LineCap::round), colour, bounds);
}

void EEGModeGlyphCanvas::drawContactDots(kit::Canvas& canvas, kit::Point c, double r) const
{
    // Degrees from 3 o'clock, clockwise because y grows downwards: -125 is upper left and 15
    // slightly below the right. The index also selects the contact value, so this order must match
    // EEGModeCopy::channels.
    static constexpr double angles[] = {165, -125, -55, 15}; // TP9, AF7, AF8, TP10
    const double d = std::max(0.07 * size_, 1.8);
    for (std::size_t i = 0; i < 4; ++i) {
        const kit::Point p{c.x + r * std::cos(angles[i] * degrees), c.y + r * std::sin(angles[i] * degrees)};
        // A slightly larger ink disc goes first and leaves a rim of 0.8 that separates the dot
        // from the ring.
        canvas.fill(circle(p, d + 0.8), DazirTheme::ink(), circleBox(p, d + 0.8));
        canvas.fill(circle(p, d), contactColour(status_.contact, i), circleBox(p, d));
    }
}

void EEGModeGlyphCanvas::drawProgress(kit::Canvas& canvas, kit::Point c, double r) const
{
    const double p = status_.baselineProgress().value_or(0);
    // Missing progress counts as 0, and the negated test also rejects NaN. Returning here keeps
    // the round line caps from leaving a dot for an empty arc. A progress of 0.25 runs from -90 to
    // 0 degrees, from 12 to 3 o'clock.
    if (!(p > 0)) {
        return;
    }
    // Not clamped: a full baseline closes the circle.
    canvas.stroke(arc(c, r, -90, 360 * p - 90), glyphStroke(1.25 * baseLineWidth(), kit::LineCap::round),
                  kit::Paint::linear({DazirTheme::sea(), EEGModePalette::cyan()}, kit::UnitPoint{0, 0.5},
                                     kit::UnitPoint{1, 0.5}),
                  circleBox(c, r));
}

void EEGModeGlyphCanvas::drawAurora(kit::Canvas& canvas, kit::Point c, double r) const
{
    const double L = baseLineWidth();
    // q breathes between 0 and 1 once every 5 seconds. k dims both layers while the world does not
    // respond: the main stroke's alpha then ranges from about 0.49 to 0.72 instead of 0.62 to 1.
    const double q = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * time_ / 5);
    const double k = status_.worldResponding ? 1 : 0.6;
    kit::AngularGradient shading;
    const auto& colours = EEGModePalette::aurora();
    // Four colours land at 0, 1/3, 2/3 and 1. The first and last are equal, so no seam shows where
    // the gradient closes.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        shading.stops.push_back({colours[i], double(i) / double(colours.size() - 1)});
    }
    shading.startAngle = 14 * time_;
    const kit::Rect bounds = circleBox(c, r);
    // The wide, faint halo goes under the narrow bright ring. Each alpha is enclosed in save and
    // restore; otherwise it would carry into the next stroke and into the wave drawn afterwards.
    canvas.save();
    canvas.multiplyAlpha(k * (0.16 + 0.16 * q));
    canvas.stroke(circle(c, r), glyphStroke(3 * L), shading, bounds);
    canvas.restore();
    canvas.save();
    canvas.multiplyAlpha(0.3 * (1 - k) + k * (0.62 + 0.38 * q));
    canvas.stroke(circle(c, r), glyphStroke(1.1 * L), shading, bounds);
    canvas.restore();
}

void EEGModeGlyphCanvas::drawWave(kit::Canvas& canvas, kit::Point c, double r) const
{
    // The wave spans 1.12 radii around the centre and so stays inside the ring.
    const double width = 1.12 * r;
    const double x0 = c.x - width / 2;
    const double amplitude = (status_.state.kind == Kind::off ? 0.22 : 0.3) * r;
    // Phases in cycles, not radians. The second runs 1.7 times as fast as the first, so the shape
    // changes as it travels instead of merely sliding.
    const double a = 0.75 * time_;
    const double b = a * 1.7;
    kit::Path wave;
    // 29 points joined by lines. The sin(pi u) factor brings both ends to the centre line, and the
    // weights 0.62 and 0.38 add up to 1, so the height never exceeds the amplitude.
    for (int i = 0; i <= 28; ++i) {
        const double u = i / 28.0;
        const double y = c.y - amplitude * std::sin(std::numbers::pi * u) *
                                   (0.62 * std::sin(2 * std::numbers::pi * (a + 1.55 * u)) +
                                    0.38 * std::sin(2 * std::numbers::pi * (b + 3.1 * u + 0.3)));
        i == 0 ? wave.moveTo({x0 + width * u, y}) : wave.lineTo({x0 + width * u, y});
    }
    kit::StrokeStyle style = glyphStroke(std::max(0.045 * size_, 1.1), kit::LineCap::round);
    style.lineJoin = kit::LineJoin::round;
    kit::Paint paint;
    // Live and synthetic share the gradient. Off matches its ring's opacity, including the
    // emphasized one; the remaining kinds use the state's tint.
    switch (status_.state.kind) {
    case Kind::live:
    case Kind::synthetic:
        paint = kit::Paint::linear({EEGModePalette::cyan(), EEGModePalette::violet()}, kit::UnitPoint{0, 0.5},
                                   kit::UnitPoint{1, 0.5});
        break;
    case Kind::off:
        paint = DazirTheme::muted().opacity(emphasized_ ? 0.95 : 0.7);
        break;
    default:
        paint = EEGModePalette::tint(status_).opacity(0.9);
        break;
    }
    canvas.stroke(wave, style, paint, {x0, c.y - r, width, 2 * r});
}

} // namespace velmora
