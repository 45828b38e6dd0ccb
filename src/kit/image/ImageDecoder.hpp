#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kit {

// Decodes JPEG and PNG images, recognised by their content (never by a declared type), for textures made
// from files the user brings. Sizes are read from the header before any pixel is decoded, so an oversized
// image can be refused cheaply.
class ImageDecoder {
  public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    // Rows from the top, 8-bit sRGB red, green, blue, alpha; alpha is always 255.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    virtual ~ImageDecoder() = default;

    // The first image's pixel size, when the bytes are a JPEG or PNG image with at least one pixel each way.
    virtual std::optional<Size> inspect(std::span<const std::uint8_t> bytes) const = 0;
    // The first image, downscaled with a high-quality filter so that its longer side is at most `maxSide`
    // (never enlarged, aspect kept, orientation tags not applied), drawn over white; none when it does not
    // decode.
    virtual std::optional<Pixels> decodeOverWhite(std::span<const std::uint8_t> bytes, int maxSide) const = 0;

    // The platform's decoder (Qt's image readers).
    static const ImageDecoder& platform();
};

} // namespace kit
