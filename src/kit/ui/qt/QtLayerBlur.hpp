#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace kit::qt {

// What a layer blur works in, kept from one blur to the next so that a steady frame allocates nothing.
struct LayerBlurBuffers {
    std::vector<std::int32_t> planes;       // the pixels being blurred, four channels each, in 1/256 levels
    std::vector<std::int32_t> scratch;      // the other half of each pass; a row of blocks spread back
    std::vector<std::int32_t> sums;         // a row of running sums for the vertical passes
    std::vector<int> columnStart;           // spreading a block grid back: each column's left block
    std::vector<std::int32_t> columnWeight; // and the weight of the block right of it, in 1/256
};

// Blurs the premultiplied pixels of `image` in place by a Gaussian of standard deviation `sigma` pixels,
// all four channels alike; what lies outside the image counts as transparent. Three box blurs a side
// approach the Gaussian, each a running sum, so the work follows the image's size, not the radius. A wide
// blur works on a grid of 2 × 2 or 4 × 4 blocks and is spread back bilinearly: the result is soft anyway,
// and the work falls by the block's area. The blocks line up with the surface the image lies on at
// `origin`, so a part of it blurred again (a repaint of a region) comes out as it did in the whole.
void blurLayer(QImage& image, QPoint origin, double sigma, LayerBlurBuffers& buffers);

} // namespace kit::qt
