#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

namespace velmora {

/// A head seen from above with the four measuring electrodes coloured by their contact, and a small wave
/// inside that moves with the host's clock. Stateless: it draws the status and time it is given.
struct EEGHeadMap {
    tessavin::EEGModeStatus status;
    double time = 0;

    struct Geometry {
        double cx = 0;
        double cy = 0;
        double rx = 0;
        double ry = 0;
        /// The top of the head.
        double ty = 0;
    };
    /// The head in a canvas of `width` × `height`: centred a little low, at most 58 points across half.
    static Geometry geometry(double width, double height);

    struct Halo {
        double radius = 0;
        double opacity = 0;
    };
    /// The growing ring around a well-touching electrode `index` at `time`: 7 → 14 points, fading, every
    /// 2.4 s, neighbours 0.21 of a cycle apart.
    static Halo halo(int index, double time);

    void draw(kit::Canvas& canvas, const kit::Rect& frame) const;
    /// The map filling the frame its host gives it.
    kit::View view() const;
};

} // namespace velmora
