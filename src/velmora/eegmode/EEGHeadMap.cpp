/*
 * Paints the electrode map straight onto a canvas from a status and a time. The head ellipse is
 * worked out first from the canvas size, and the nose, ears, wave and electrodes are all placed
 * relative to it. Painting runs from back to front, so the electrodes cover the head's outline
 * where they meet it. Between frames only the channel labels are kept; the wave and the halos are
 * computed anew from the time.
 */
#include "velmora/eegmode/EEGHeadMap.hpp"

#include "kit/ui/CanvasView.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace velmora {
namespace {

using Kind = tessavin::EEGModeState::Kind;
using tessavin::PhysiologyContact;

kit::StrokeStyle line(double width, kit::LineCap cap = kit::LineCap::butt)
{
    kit::StrokeStyle style;
    style.lineWidth = width;
    style.lineCap = cap;
    return style;
}

kit::Path disc(kit::Point c, double r)
{
    return kit::Path::ellipse({c.x - r, c.y - r, 2 * r, 2 * r});
}

kit::Rect box(kit::Point c, double r)
{
    return {c.x - r, c.y - r, 2 * r, 2 * r};
}

// The channel names shaped once: the map redraws up to twelve times a second.
const std::array<std::shared_ptr<const kit::TextLayout>, 4>& channelLabels()
{
    // Built on the first call and kept for the rest of the process. If there is no text engine at
    // that moment the entries stay null for good, which is why the drawing code tests each label
    // before using it.
    static const auto labels = [] {
        std::array<std::shared_ptr<const kit::TextLayout>, 4> made;
        const auto engine = kit::Graphics::textEngine();
        kit::TextStyle style;
        style.font = kit::Font::system(9, kit::FontWeight::medium, kit::FontDesign::monospaced);
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (engine) {
                made[i] =
                    engine->layout(std::string(EEGModeCopy::channels[i]), style, std::nullopt, std::nullopt);
            }
        }
        return made;
    }();
    return labels;
}

} // namespace

EEGHeadMap::Geometry EEGHeadMap::geometry(double width, double height)
{
    Geometry g;
    g.cx = width / 2;
    g.cy = height / 2 + 6;
    // Width alone sets the head's size: 200 points give rx = 54 and ry = 61.56, and from about 215
    // points on rx stays at 58. Height only moves the centre, so at full size the host must give
    // about 145 points of height for the whole head to fit.
    g.rx = std::min(0.27 * width, 58.0);
    g.ry = 1.14 * g.rx;
    g.ty = g.cy - g.ry;
    return g;
}

EEGHeadMap::Halo EEGHeadMap::halo(int index, double time)
{
    // The phase p runs from 0 to 1 and wraps. For index 1 at 1.2 s it is 0.5 + 0.21 = 0.71, giving
    // a radius of 11.97 and an opacity of about 0.13. The opacity reaches zero just as the ring is
    // widest, so the jump back to 7 points does not show as a large ring vanishing.
    const double p = std::fmod(time / 2.4 + 0.21 * index, 1.0);
    return {7 + 7 * p, (1 - p) * 0.45};
}

kit::View EEGHeadMap::view() const
{
    // The callback captures a copy, because it can run after this object, often a temporary, is
    // gone.
    const EEGHeadMap map = *this;
    return kit::CanvasView(
        [map](kit::Canvas& canvas, const kit::Rect& frame, double) { map.draw(canvas, frame); });
}

void EEGHeadMap::draw(kit::Canvas& canvas, const kit::Rect& frame) const
{
    // Moves the origin to the frame's corner so that everything below can use coordinates from
    // 0,0. The matching restore at the end keeps the shift from reaching later drawing.
    canvas.save();
    canvas.concat(kit::Transform::translation(frame.x, frame.y));
    const Geometry g = geometry(frame.width, frame.height);
    const kit::Color tint = EEGModePalette::tint(status);
    const kit::Color paper = DazirTheme::paper();

    // Head, nose and ears.
    const kit::Rect head{g.cx - g.rx, g.ty, 2 * g.rx, 2 * g.ry};
    kit::RadialGradient shade;
    shade.stops = {{tint.opacity(0.1), 0}, {DazirTheme::ink().opacity(0.2), 1}};
    shade.endRadius = g.ry;
    canvas.fill(kit::Path::ellipse(head), shade, head);
    canvas.stroke(kit::Path::ellipse(head), line(1.2), paper.opacity(0.28), head);
    kit::Path nose;
    nose.moveTo({g.cx - 7, g.ty + 1.5});
    nose.lineTo({g.cx, g.ty - 9});
    nose.lineTo({g.cx + 7, g.ty + 1.5});
    canvas.stroke(nose, line(1.2), paper.opacity(0.28), {g.cx - 7, g.ty - 9, 14, 10.5});
    // The two values are left edges: half of the 9-point width is subtracted so that each ear is
    // centred on the side of the head.
    for (const double ear : {g.cx - g.rx - 4.5, g.cx + g.rx - 4.5}) {
        const kit::Rect r{ear, g.cy - 11, 9, 22};
        canvas.stroke(kit::Path::ellipse(r), line(1.1), paper.opacity(0.22), r);
    }

    // The wave inside the head: the glyph's two sines at a fixed amplitude of 12 points.
    kit::Path wave;
    // The factor sin(πu) is zero at both ends, which pins the wave there at cy + 6. The weights
    // 0.62 and 0.38 add up to 1, so the swing never exceeds 12 points and y stays between cy − 6
    // and cy + 18. The rectangle given to the stroke leaves 6 points more on either side.
    for (int i = 0; i <= 40; ++i) {
        const double u = i / 40.0;
        const double y =
            (g.cy + 6) - 12 * std::sin(std::numbers::pi * u) *
                             (0.62 * std::sin(2 * std::numbers::pi * (0.75 * time + 1.55 * u)) +
                              0.38 * std::sin(2 * std::numbers::pi * (1.275 * time + 3.1 * u + 0.3)));
        const kit::Point p{g.cx - g.rx / 2 + g.rx * u, y};
        i == 0 ? wave.moveTo(p) : wave.lineTo(p);
    }
    kit::StrokeStyle waveStyle = line(1.6, kit::LineCap::round);
    waveStyle.lineJoin = kit::LineJoin::round;
    kit::Paint wavePaint = tint.opacity(0.75);
    if (status.state.kind == Kind::live || status.state.kind == Kind::synthetic) {
        wavePaint = kit::Paint::linear({EEGModePalette::cyan(), EEGModePalette::violet()},
                                       kit::UnitPoint{0, 0.5}, kit::UnitPoint{1, 0.5});
    } else if (status.state.kind == Kind::off) {
        wavePaint = DazirTheme::muted().opacity(0.55);
    }
    canvas.stroke(wave, waveStyle, wavePaint, {g.cx - g.rx / 2, g.cy - 12, g.rx, 36});

    // Electrodes TP9, AF7, AF8, TP10 with their labels.
    const std::array<kit::Point, 4> at{
        kit::Point{g.cx - g.rx + 1, g.cy + 0.2 * g.ry}, kit::Point{g.cx - g.rx / 2, g.cy - 0.8 * g.ry},
        kit::Point{g.cx + g.rx / 2, g.cy - 0.8 * g.ry}, kit::Point{g.cx + g.rx - 1, g.cy + 0.2 * g.ry}};
    // Positions, offsets, channel labels and the status's contacts all share one index order, so a
    // change to one must be made in the others.
    const std::array<kit::Point, 4> labelOffset{kit::Point{-24, 0}, kit::Point{-20, -9}, kit::Point{20, -9},
                                                kit::Point{24, 0}};
    for (std::size_t i = 0; i < at.size(); ++i) {
        const kit::Point e = at[i];
        // A contact list shorter than four leaves the remaining electrodes unknown instead of
        // reading past its end.
        const PhysiologyContact contact =
            i < status.contact.size() ? status.contact[i] : PhysiologyContact::unknown;
        kit::Color colour = DazirTheme::muted().opacity(0.55);
        if (contact == PhysiologyContact::good) {
            colour = DazirTheme::sea();
        } else if (contact == PhysiologyContact::fair) {
            colour = EEGModePalette::fair();
        } else if (contact == PhysiologyContact::poor) {
            colour = EEGModePalette::rose();
        }
        // Drawn before the disc: the ring starts at 7 points, just outside the disc's 6.5, and
        // grows outward from behind it.
        if (contact == PhysiologyContact::good || contact == PhysiologyContact::fair) {
            const Halo h = halo(static_cast<int>(i), time);
            canvas.stroke(disc(e, h.radius), line(1.2), colour.opacity(h.opacity), box(e, h.radius));
        }
        // An opaque base in the ink colour comes first, since the unknown colour is translucent
        // and its dashed ring has gaps that would let the head's outline through.
        canvas.fill(disc(e, 6.5), DazirTheme::ink(), box(e, 6.5));
        if (contact == PhysiologyContact::unknown) {
            kit::StrokeStyle dashed = line(1.2);
            dashed.dash = {2, 2};
            canvas.stroke(disc(e, 6.5), dashed, colour, box(e, 6.5));
        } else {
            canvas.fill(disc(e, 6.5), colour, box(e, 6.5));
        }
        if (const auto& label = channelLabels()[i]) {
            const kit::Point centre{e.x + labelOffset[i].x, e.y + labelOffset[i].y};
            // Text is drawn from its top left corner, so half the measured size is taken off to
            // centre the label on its offset point.
            const kit::Point origin{centre.x - label->size.width / 2, centre.y - label->size.height / 2};
            canvas.drawText(*label, origin, paper.opacity(0.7),
                            {origin.x, origin.y, label->size.width, label->size.height});
        }
    }
    canvas.restore();
}

} // namespace velmora
