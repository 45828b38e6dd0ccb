#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <unordered_map>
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
    // What a blur works in: grids of the layer's size (a sheet's are megabytes), kept from one blur to the
    // next and let go with the cache.
    struct BlurBuffers {
        std::vector<int> grid, scratch;
    };
    using Blur = void (*)(QImage& alpha, int radius, BlurBuffers& buffers);

    // The tinted shadow of `layer` (premultiplied ARGB), blurred by `blur`,
    // cast by the view `caster` (0: any view of the layer's size).
    const QImage& shadow(const QImage& layer, int radius, QColor color, Blur blur, std::uint64_t caster = 0);
    std::size_t size() const { return entries_.size(); }
    // How many shadows were blurred anew since the cache was made.
    std::size_t blurs() const { return blurs_; }
    // Keeps the shadow just made (by `shadow`) for the view `owner`, whose
    // whole layer covered `device` (device pixels of the surface).
    void keep(std::uint64_t owner, QRect device, const QImage& shadow);
    struct KeptShadow {
        const QImage* image = nullptr;
        QPoint origin; // device pixels of the surface
    };
    // The shadow kept for `owner` with its whole layer over `device`, if `part` (its
    // layer over `partDevice` only) still casts it: the coverage of every
    // block of the blur's radius wholly inside the part is compared.
    KeptShadow kept(std::uint64_t owner, QRect device, int radius, QColor color, const QImage& part,
                    QRect partDevice);

  private:
    struct Entry {
        std::uint64_t caster = 0;
        QSize size;
        int radius = 0;
        QRgb color = 0;
        std::vector<std::uint32_t> coverage; // summed over blocks of the radius
        QImage shadow;
        std::uint64_t used = 0;
    };
    void readCoverage(const QImage& layer, int radius);
    Entry& slotFor(std::uint64_t caster, QSize size, int radius, QRgb color);

    struct Kept {
        QRect device;
        int radius = 0;
        QRgb color = 0;
        int columns = 0;
        std::vector<std::uint32_t> coverage;
        QImage shadow;
        std::uint64_t used = 0;
    };
    bool partCastsTheSame(const Kept& k, const QImage& part, QRect partDevice) const;

    std::vector<Entry> entries_;
    std::unordered_map<std::uint64_t, Kept> kept_;
    int lastRadius_ = 0;
    QRgb lastColor_ = 0;
    std::vector<std::uint32_t> coverage_; // this frame's, reused
    BlurBuffers blurBuffers_;
    std::uint64_t clock_ = 0;
    std::size_t blurs_ = 0;
};

} // namespace kit::qt
