#pragma once

#include "../PngWriter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "TestPaths.hpp"

// What the ocean render tests read back of one frame and the stated properties they check on it, for
// 480 × 300 images.
namespace testing_support::ocean {

constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

struct OceanImage {
    std::vector<float> color;          // HDR scene colour, rows top to bottom (the layer's row 0 is the top)
    std::vector<float> surface;        // world normal and reflection mask
    std::vector<std::uint8_t> display; // the composite's 8-bit image, RGBA, rows top to bottom
    bool finite = true;
};

// The composite's display image, as a person sees it.
inline void writePng(const OceanImage& image, const std::string& name)
{
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* texel = &image.display[(std::size_t{y} * width + x) * 4];
            std::copy(texel, texel + 3, &rgb[(std::size_t{y} * width + x) * 3]);
        }
    }
    ASSERT_TRUE(png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "ocean" / name, width, height, rgb));
}

// Sea pixels carry their roughness (below 0.5) in the surface alpha; land and objects carry 1.
struct Coverage {
    std::size_t sea = 0, seaBlueish = 0, land = 0;
    double seaLight = 0;
};

inline Coverage coverage(const OceanImage& image)
{
    Coverage c;
    for (std::size_t i = 0; i < image.surface.size(); i += 4) {
        const float mask = image.surface[i + 3];
        if (mask > 0.04f && mask < 0.5f) {
            ++c.sea;
            c.seaBlueish += image.color[i + 2] > image.color[i] ? 1 : 0;
            c.seaLight += image.color[i] + image.color[i + 1] + image.color[i + 2];
        } else if (mask > 0.99f) {
            ++c.land;
        }
    }
    return c;
}

// Mean HDR light and blueness (b − r) of sky pixels just outside the planet's limb, and of the two top
// corners' 12 × 12 blocks.
struct SkyLight {
    double limbLight = 0, limbBlue = 0, cornerLight = 0, cornerBlue = 0;
};

inline SkyLight skyLight(const OceanImage& image)
{
    const auto at = [](std::uint32_t x, std::uint32_t y) { return (std::size_t{y} * width + x) * 4; };
    const auto planet = [&](std::uint32_t x, std::uint32_t y) { return image.surface[at(x, y) + 3] > 0.04f; };
    SkyLight light;
    std::size_t limb = 0, corner = 0;
    for (std::uint32_t y = 3; y + 3 < height; ++y) {
        for (std::uint32_t x = 3; x + 3 < width; ++x) {
            if (planet(x, y) ||
                !(planet(x + 3, y) || planet(x - 3, y) || planet(x, y + 3) || planet(x, y - 3))) {
                continue;
            }
            const float* c = &image.color[at(x, y)];
            light.limbLight += c[0] + c[1] + c[2];
            light.limbBlue += c[2] - c[0];
            ++limb;
        }
    }
    for (std::uint32_t y = height - 12; y < height; ++y) { // GL rows run up: the top is the last rows
        for (std::uint32_t x : {0u, width - 12}) {
            for (std::uint32_t dx = 0; dx < 12; ++dx) {
                const float* c = &image.color[at(x + dx, y)];
                light.cornerLight += c[0] + c[1] + c[2];
                light.cornerBlue += c[2] - c[0];
                ++corner;
            }
        }
    }
    light.limbLight /= double(std::max<std::size_t>(limb, 1));
    light.limbBlue /= double(std::max<std::size_t>(limb, 1));
    light.cornerLight /= double(corner);
    light.cornerBlue /= double(corner);
    return light;
}

} // namespace testing_support::ocean
