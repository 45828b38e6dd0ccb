#pragma once

#include "kit/ui/Color.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// A bitmap of 8-bit RGBA pixels, premultiplied alpha, with the number of pixels
// per point it was drawn at. Shared as `shared_ptr<const Image>`, so the pointer
// is its identity.
class Image {
  public:
    Image(int pixelWidth, int pixelHeight, double scale);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    double width() const { return width_ / scale_; }
    double height() const { return height_ / scale_; }
    // Whether menus may recolour it as a template (shape only).
    bool isTemplate = false;

    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    // Pixel in device pixels, un-premultiplied sRGB in 0…1; out of range gives clear.
    Color pixel(int x, int y) const;
    // Pixel at a point position (top-left origin), sampled at the pixel under it.
    Color pixelAt(double x, double y) const { return pixel(int(x * scale_), int(y * scale_)); }

  private:
    int width_;
    int height_;
    double scale_;
    std::vector<std::uint32_t> pixels_; // 0xAARRGGBB, premultiplied
};

} // namespace kit
