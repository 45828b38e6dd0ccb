#pragma once

#include <QImage>

#include <cstdint>
#include <unordered_map>

namespace kit::qt {

// Blurred layers kept from frame to frame, so a view whose drawing stays the same (the haze behind a line
// that types itself out) is not blurred again on every repaint. A layer's pixels are compared with those
// the kept blur was made from, over the part the layer covers, so a changed drawing never shows a stale
// blur, and a repaint of a region takes its part of the kept blur.
class QtBlurCache {
  public:
    // Puts into `layer` (its pixels before blurring, lying at `device` on the surface) the part of the blur
    // kept for the view `owner`, when that blur was made with `sigma` over a rectangle holding `device`
    // from the same pixels there. False otherwise; `layer` is then unchanged.
    bool reuse(std::uint64_t owner, QRect device, double sigma, QImage& layer);
    // Keeps what `owner`'s layer at `device` holds before its blur with `sigma` ...
    void keepSource(std::uint64_t owner, QRect device, double sigma, const QImage& layer);
    // ... and, once blurred, the blur itself.
    void keepBlurred(std::uint64_t owner, const QImage& layer);
    // How many times a kept blur stood in for blurring anew.
    std::size_t reuses() const { return reuses_; }

  private:
    struct Kept {
        QRect device;
        double sigma = 0;
        QImage source;
        QImage blurred;
        bool complete = false;
        std::uint64_t used = 0;
    };
    std::unordered_map<std::uint64_t, Kept> kept_;
    std::uint64_t clock_ = 0;
    std::size_t reuses_ = 0;
};

} // namespace kit::qt
