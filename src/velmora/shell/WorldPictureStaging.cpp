#include "velmora/shell/WorldPictureStaging.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

WorldPictureStaging::Size WorldPictureStaging::readBackSize(Size drawn, Size window)
{
    if (drawn.width == 0 || drawn.height == 0 || window.width == 0 || window.height == 0) {
        return {};
    }
    // The middle the read-back keeps, as the frame presenter cuts it: the whole picture when the shapes agree
    // to within a pixel.
    const double width = drawn.width, height = drawn.height;
    const double aspect = double(window.width) / double(window.height);
    const double keptWidth = std::min(width, height * aspect);
    const double keptHeight = std::min(height, width / aspect);
    Size kept = drawn;
    if (width - keptWidth >= 1 || height - keptHeight >= 1) {
        kept = {std::uint32_t(std::max(1L, std::lround(keptWidth))),
                std::uint32_t(std::max(1L, std::lround(keptHeight)))};
    }
    // A frame drawn for a larger window than the one now shown is scaled down to it, as before.
    if (kept.width >= window.width || kept.height >= window.height) {
        return window;
    }
    return kept;
}

std::byte* WorldPictureStaging::prepare(Size size)
{
    const std::size_t bytes = std::size_t{size.width} * size.height * 4;
    if (heldBytes_ != bytes) {
        // Memory of its own for the new size, the old given back first so the two are never held at once.
        // Left as it comes: filling a window's picture on the main thread stalls it for as long as a frame.
        rgba_.reset();
        heldBytes_ = 0;
        if (bytes > 0) {
            rgba_ = std::make_unique_for_overwrite<std::byte[]>(bytes);
            heldBytes_ = bytes;
        }
    }
    size_ = size;
    return rgba_.get();
}

} // namespace velmora
