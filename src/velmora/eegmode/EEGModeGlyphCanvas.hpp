#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

namespace velmora {

/// One frame of EEG mode's glyph: a dark disc, a ring whose form and colour follow the state, and a short
/// wave across the middle.
class EEGModeGlyphCanvas {
  public:
    EEGModeGlyphCanvas(tessavin::EEGModeStatus status, double size, double time, bool emphasized);

    /// The frame as a view of `size` × `size` points, centred.
    kit::View view() const;
    /// Draws the frame into `frame` (its centre and shorter side fix the glyph).
    void draw(kit::Canvas& canvas, const kit::Rect& frame) const;

    /// The base line width: a twentieth of the side, never below 1.2.
    double baseLineWidth() const;
    /// The ring's radius in a frame of that side.
    static double radius(double side) { return side / 2 - 1.6; }

  private:
    void drawRing(kit::Canvas& canvas, kit::Point center, double radius) const;
    void drawWave(kit::Canvas& canvas, kit::Point center, double radius) const;
    void drawSlash(kit::Canvas& canvas, kit::Point center, double radius, kit::Color colour) const;
    void drawContactDots(kit::Canvas& canvas, kit::Point center, double radius) const;
    void drawProgress(kit::Canvas& canvas, kit::Point center, double radius) const;
    void drawAurora(kit::Canvas& canvas, kit::Point center, double radius) const;

    tessavin::EEGModeStatus status_;
    double size_;
    double time_;
    bool emphasized_;
};

} // namespace velmora
