#pragma once

// A PNG or JPEG file read into 8-bit RGBA pixels (laid over white), with the pixel reader the region checks
// of PictureRegions take.
#include "kit/image/ImageDecoder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace picture_test {

struct PictureFile {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The pixel's red, green, blue and alpha bytes.
    const std::uint8_t* at(int x, int y) const
    {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
    std::array<double, 3> operator()(int x, int y) const
    {
        const std::uint8_t* p = at(x, y);
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
};

/// None when the bytes are not a picture that decodes.
inline std::optional<PictureFile> decodePicture(std::string_view bytes)
{
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    const auto& decoder = kit::ImageDecoder::platform();
    const auto size = decoder.inspect(view);
    if (!size) {
        return std::nullopt;
    }
    auto pixels = decoder.decodeOverWhite(view, std::max(size->width, size->height));
    if (!pixels) {
        return std::nullopt;
    }
    return PictureFile{pixels->width, pixels->height, std::move(pixels->rgba)};
}

/// None when the file is missing or does not decode.
inline std::optional<PictureFile> readPicture(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return decodePicture(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

} // namespace picture_test
