#include "HeadlessGpu.hpp"

#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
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

// A read-back into a buffer (the software rasteriser's way, drawn without waiting for the frame) must give
// the bytes a read into memory gives: the same rows first, the same middle cut to the target's shape, the
// same scaling, and the bytes of each pixel in R, G, B, A order.
TEST(FramePresenter, AReadBackIntoABufferGivesTheBytesOfAReadIntoMemory)
{
    auto device = headlessDevice();
    constexpr std::uint32_t frameWidth = 48, frameHeight = 32;
    std::vector<std::uint8_t> pattern;
    for (std::uint32_t y = 0; y < frameHeight; ++y) {
        for (std::uint32_t x = 0; x < frameWidth; ++x) {
            pattern.insert(pattern.end(),
                           {std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t(x * y), 200});
        }
    }
    auto frame = rgbaTexture(frameWidth, frameHeight);
    ASSERT_NE(frame, nullptr);
    frame->replaceRegion({0, 0, 0, frameWidth, frameHeight, 1}, 0, 0, pattern.data(), frameWidth * 4,
                         pattern.size());

    const struct {
        const char* what;
        std::uint32_t width, height, padding;
    } rows[] = {
        {"the frame's own size", frameWidth, frameHeight, 0},
        {"scaled down, the same shape", 24, 16, 0},
        {"a wider window: the middle rows", 40, 16, 0},
        {"a taller window: the middle columns", 12, 16, 0},
        {"rows with padding", 24, 16, 16},
    };
    kit::FramePresenter presenter;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t bytesPerRow = std::size_t{row.width} * 4 + row.padding;
        const std::size_t bytes = bytesPerRow * row.height;
        std::vector<std::uint8_t> read(bytes, 0), packed(bytes, 0);
        presenter.readBack(*frame, row.width, row.height, read.data(), bytesPerRow);
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        presenter.readBackInto(*frame, row.width, row.height, buffer, bytesPerRow);
        glFinish();
        glGetNamedBufferSubData(buffer, 0, GLsizeiptr(bytes), packed.data());
        glDeleteBuffers(1, &buffer);
        int largest = 0;
        std::size_t where = 0;
        for (std::uint32_t y = 0; y < row.height; ++y) {
            for (std::size_t i = 0; i < std::size_t{row.width} * 4; ++i) {
                const std::size_t at = y * bytesPerRow + i;
                const int difference = std::abs(int(read[at]) - int(packed[at]));
                if (difference > largest) {
                    largest = difference;
                    where = at;
                }
            }
        }
        // Linear filtering may round a step apart; a wrong row, column, cut or byte order is tens apart.
        EXPECT_LE(largest, 2) << "byte " << where << ": read " << int(read[where]) << ", packed "
                              << int(packed[where]);
        EXPECT_EQ(packed[3], 200) << "alpha in the fourth byte";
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
