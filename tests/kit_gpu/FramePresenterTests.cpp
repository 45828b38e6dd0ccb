#include "HeadlessGpu.hpp"

#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using kit::TextureDescriptor;

std::shared_ptr<kit::Texture> rgbaTexture(std::uint32_t width, std::uint32_t height,
                                          TextureDescriptor::Type type = TextureDescriptor::Type::type2D)
{
    TextureDescriptor d;
    d.type = type;
    d.pixelFormat = kit::PixelFormat::rgba8Unorm;
    d.width = width;
    d.height = height;
    d.usage = TextureDescriptor::shaderRead | TextureDescriptor::renderTarget;
    return headlessDevice()->makeTexture(d);
}

// A window keeps row 0 at the bottom of the screen, the layer's textures at the top: a frame shown without
// turning it over would stand on its head.
TEST(FramePresenter, TurnsTheFrameOverIntoAWindowAndStretchesIt)
{
    auto device = headlessDevice();
    // Four rows, each its own colour, row 0 the top of the picture.
    const std::array<std::array<std::uint8_t, 4>, 4> rows{
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}};
    auto frame = rgbaTexture(2, 4);
    ASSERT_NE(frame, nullptr);
    std::vector<std::uint8_t> bytes;
    for (const auto& row : rows) {
        for (int x = 0; x < 2; ++x) {
            bytes.insert(bytes.end(), row.begin(), row.end());
        }
    }
    frame->replaceRegion({0, 0, 0, 2, 4, 1}, 0, 0, bytes.data(), 8, 32);

    kit::FramePresenter presenter;
    auto window = rgbaTexture(2, 4);
    presenter.present(*frame, *window);
    std::vector<std::uint8_t> shown(2 * 4 * 4);
    window->getBytes(shown.data(), 8, 32, {0, 0, 0, 2, 4, 1}, 0, 0);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                EXPECT_EQ(shown[y * 8 + x * 4 + c], rows[3 - y][c]) << "window row " << y;
            }
        }
    }

    // A larger window: the frame fills it, still turned over. Linear filtering mixes in an eighth of the
    // neighbouring row in the middle of each quarter, far less than a wrong row would differ.
    auto large = rgbaTexture(8, 16);
    presenter.present(*frame, *large);
    std::vector<std::uint8_t> big(8 * 16 * 4);
    large->getBytes(big.data(), 32, 512, {0, 0, 0, 8, 16, 1}, 0, 0);
    for (std::uint32_t quarter = 0; quarter < 4; ++quarter) {
        const std::uint32_t y = quarter * 4 + 2;
        for (std::uint32_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(big[y * 32 + 4 * 4 + c], rows[3 - quarter][c], 40) << "quarter " << quarter;
        }
    }
}

TEST(FramePresenter, RefusesTexturesThatAreNotAFlatColourImage)
{
    auto device = headlessDevice();
    kit::FramePresenter presenter;
    auto window = rgbaTexture(4, 4);
    auto cube = rgbaTexture(4, 4, TextureDescriptor::Type::typeCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_THROW(presenter.present(*cube, *window), kit::GpuError);
    TextureDescriptor depth;
    depth.pixelFormat = kit::PixelFormat::depth32Float;
    depth.width = depth.height = 4;
    depth.usage = TextureDescriptor::renderTarget;
    depth.storageMode = TextureDescriptor::StorageMode::privateStorage;
    auto depthTexture = device->makeTexture(depth);
    ASSERT_NE(depthTexture, nullptr);
    EXPECT_THROW(presenter.present(*depthTexture, *window), kit::GpuError);
}

} // namespace
