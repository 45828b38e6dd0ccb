/*
 * Creates zero-filled bitmaps, with bad sizes or scales replaced, and reads single pixels back as
 * colours.
 */
#include "kit/ui/Image.hpp"

namespace kit {

Image::Image(int w, int h, double scale)
    : width_(w > 0 ? w : 0), height_(h > 0 ? h : 0), scale_(scale > 0 ? scale : 1),
      pixels_(std::size_t(width_) * std::size_t(height_), 0u)
{
}

Color Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear();
    const std::uint32_t v = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    const double a = ((v >> 24) & 0xff) / 255.0;
    if (a == 0)
        return Color::clear();
    // Dividing by alpha undoes premultiplication: 64 at alpha 128 gives 0.5. The cap holds
    // channels above alpha to 1.
    auto ch = [&](int shift) { return std::min(1.0, ((v >> shift) & 0xff) / 255.0 / a); };
    return {ch(16), ch(8), ch(0), a};
}

} // namespace kit
