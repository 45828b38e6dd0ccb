/*
 * Checks how a keepsake mesh becomes GPU resources, from the mip levels computed on the CPU to the
 * buffers and texture that hold them. The mip tests call a static function and need no device. The
 * others build whole models on a FlakyDevice, which can be told to refuse a chosen allocation, and
 * expect either finished resources or one kind of error. The inputs are tiny, so sizes and pixels
 * can be worked out by hand.
 */
#include "../HeadlessGpu.hpp"
#include "FlakyDevice.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirRendererError.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace velmora;
using Texture = KeepsakeMesh::Texture;

// Texture here is the mesh's CPU image, not a GPU texture. Pixels are packed four bytes each with
// no row padding, so 5 by 3 gives 60 bytes.
Texture image(int width, int height, std::array<std::uint8_t, 4> rgba)
{
    Texture made{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        made.pixels.insert(made.pixels.end(), rgba.begin(), rgba.end());
    }
    return made;
}

TEST(DazirKeepsakeModelTest, MipChainsHalveDownToOnePixel)
{
    // Each side halves rounding down but stops at 1, and the chain ends when both are 1. So 5 by 3
    // goes to 2 by 1, then 1 by 1, while 4 by 1 keeps its height as the width shrinks.
    struct Row {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    };
    const std::vector<Row> rows = {
        {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
        {1, 1, {{1, 1}}},
        {4, 1, {{4, 1}, {2, 1}, {1, 1}}},
        {1, 4, {{1, 4}, {1, 2}, {1, 1}}},
    };
    for (const auto& row : rows) {
        const auto chain = DazirKeepsakeModel::mipChain(image(row.width, row.height, {10, 20, 30, 255}));
        ASSERT_EQ(chain.size(), row.sizes.size()) << row.width << "x" << row.height;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(std::pair(chain[i].width, chain[i].height), row.sizes[i])
                << row.width << "x" << row.height;
            EXPECT_EQ(chain[i].pixels.size(), static_cast<std::size_t>(chain[i].width * chain[i].height * 4));
        }
    }
}

// Averages are taken in linear light: half-black, half-red is red 188, not the byte average 128; a uniform
// colour stays as it is; every smaller level is opaque whatever the image's alpha; odd sizes repeat their
// last column.
TEST(DazirKeepsakeModelTest, LevelsAverageInLinearLightAndAreOpaque)
{
    // Two black texels over two red ones, all with alpha 0. Linear red averages 0.5, which sRGB
    // encodes as about 0.735, or 188 of 255. The zero alpha must not weigh the colour down.
    Texture halves{2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}};
    const auto chain = DazirKeepsakeModel::mipChain(halves);
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0], halves) << "the given image comes first unchanged";
    EXPECT_EQ(chain[1].pixels, (std::vector<std::uint8_t>{188, 0, 0, 255}));

    const auto uniform = DazirKeepsakeModel::mipChain(image(6, 6, {200, 40, 90, 0}));
    // Starts at 1 because level 0 is the given image and keeps its alpha of 0. The sizes run 6, 3,
    // 1, so the last step also covers an odd side.
    for (std::size_t i = 1; i < uniform.size(); ++i) {
        for (std::size_t p = 0; p < uniform[i].pixels.size(); p += 4) {
            ASSERT_EQ((std::array{uniform[i].pixels[p], uniform[i].pixels[p + 1], uniform[i].pixels[p + 2],
                                  uniform[i].pixels[p + 3]}),
                      (std::array<std::uint8_t, 4>{200, 40, 90, 255}))
                << "level " << i;
        }
    }
    // 3 × 1: the second texel of level 1 does not exist; the first takes columns 0 and 1.
    Texture row{3, 1, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255}};
    // Had the black third column been mixed in, red would fall below 255.
    EXPECT_EQ(DazirKeepsakeModel::mipChain(row)[1].pixels, (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// One triangle, the least that can be drawn. Each vertex is three groups of four floats, 48 bytes,
// which the buffer length check relies on. Without a texture the model has to build with none.
KeepsakeMesh mesh(float footprint, bool textured)
{
    KeepsakeMesh made;
    made.vertices = {{{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 1}},
                     {{1, 0, 0, 1}, {0, 1, 0, 0}, {1, 1, 1, 1}},
                     {{0, 1, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}}};
    made.indices = {0, 1, 2};
    made.footprint = footprint;
    if (textured) {
        made.texture = image(5, 3, {255, 0, 0, 255});
    }
    return made;
}

TEST(DazirKeepsakeModelTest, BuildsBuffersTheFullTextureChainAndAFloorOnTheFootprint)
{
    FlakyDevice device;
    const DazirKeepsakeModel textured(device, mesh(0.01f, true), "lantern");
    // A footprint of 0.01 is raised to the floor of 0.05, while the 0.3 of the plain mesh below
    // passes through unchanged.
    EXPECT_EQ(textured.footprint(), 0.05f);
    EXPECT_EQ(textured.indexCount(), 3);
    EXPECT_EQ(textured.vertices()->length(), 3u * 48);
    EXPECT_EQ(textured.vertices()->label(), "Keepsake lantern");
    EXPECT_EQ(textured.indices()->label(), "Keepsake indices lantern");
    ASSERT_TRUE(textured.texture());
    EXPECT_EQ(textured.texture()->label(), "Keepsake base colour lantern");
    EXPECT_EQ(textured.texture()->mipmapLevelCount(), 3u);
    // The sRGB format matches the chain, whose bytes are encoded again after averaging; sampling
    // decodes them to linear light.
    EXPECT_EQ(textured.texture()->descriptor().pixelFormat, kit::PixelFormat::rgba8Unorm_srgb);
    // Zeroed first, so the red can only come from the read of level 2, the 1 by 1 end of the 5 by
    // 3 chain.
    std::array<std::uint8_t, 4> smallest{};
    textured.texture()->getBytes(smallest.data(), 4, 0, kit::Region{0, 0, 0, 1, 1, 1}, 2, 0);
    EXPECT_EQ(smallest, (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "the last level was filled";

    const DazirKeepsakeModel plain(device, mesh(0.3f, false), "stone");
    EXPECT_EQ(plain.footprint(), 0.3f);
    EXPECT_FALSE(plain.texture());
}

TEST(DazirKeepsakeModelTest, WhatCannotBeBuiltIsAResourcesError)
{
    struct Row {
        const char* label;
        std::function<void(FlakyDevice&, KeepsakeMesh&)> change;
    };
    // The failure counters start at 1 and follow the order of creation, so the labels hold only
    // while the vertex buffer is made before the index buffer.
    const std::vector<Row> rows = {
        {"no indices", [](FlakyDevice&, KeepsakeMesh& m) { m.indices.clear(); }},
        {"no vertices", [](FlakyDevice&, KeepsakeMesh& m) { m.vertices.clear(); }},
        {"vertex buffer refused", [](FlakyDevice& d, KeepsakeMesh&) { d.failBufferAt = 1; }},
        {"index buffer refused", [](FlakyDevice& d, KeepsakeMesh&) { d.failBufferAt = 2; }},
        {"texture refused", [](FlakyDevice& d, KeepsakeMesh&) { d.failTextureAt = 1; }},
    };
    for (const auto& row : rows) {
        // A new device for each row starts the allocation count afresh, and the mesh is textured
        // so that the last row has a texture to refuse.
        FlakyDevice device;
        KeepsakeMesh made = mesh(0.2f, true);
        row.change(device, made);
        // Caught by hand because the error's kind matters as well as its type. A model that builds
        // after all is recorded as a failure, and the remaining rows still run.
        try {
            DazirKeepsakeModel model(device, made, "x");
            ADD_FAILURE() << row.label << ": built";
        } catch (const DazirRendererError& error) {
            EXPECT_EQ(error.kind(), DazirRendererError::Kind::resources) << row.label;
        }
    }
}

} // namespace
