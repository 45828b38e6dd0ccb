#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

namespace kit::qt {

// Soft shadows kept from frame to frame. A shadow is the layer's coverage
// blurred and tinted; blurring a panel-sized layer is the costliest step of a
// frame, so a shadow is blurred once per size and coverage and reused while
// both stay the same. The coverage is compared in full, as averages over
// blocks of the blur's radius within a few levels of alpha, so a changed shape
// never shows a stale shadow while a tint or a glyph inside a panel does not
// blur it again.
class QtShadowCache {
  public:
    using Blur = void (*)(QImage& alpha, int radius);

    // The tinted shadow of `layer` (premultiplied ARGB), blurred by `blur`.
    const QImage& shadow(const QImage& layer, int radius, QColor color, Blur blur);
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        QSize size;
        int radius = 0;
        QRgb color = 0;
        std::vector<std::uint32_t> coverage; // summed over blocks of the radius
        QImage shadow;
        std::uint64_t used = 0;
    };
    void readCoverage(const QImage& layer, int radius);
    Entry& slotFor(QSize size, int radius, QRgb color);

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> coverage_; // this frame's, reused
    std::uint64_t clock_ = 0;
};

} // namespace kit::qt
