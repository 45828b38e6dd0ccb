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
#include <vector>

namespace picture_test {

struct PictureFile {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    std::array<double, 3> operator()(int x, int y) const
    {
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
};

/// None when the file is missing or does not decode.
inline std::optional<PictureFile> readPicture(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

} // namespace picture_test
