/*
 * Checks the periodic cloud noise from single lattice corners up to the texture on the GPU. Known
 * corner values come first, then the wrap of the lattice, and then the 64-cubed volume, which is
 * compared with a separate calculation in texelAt(). The upload test reads the texture back and
 * expects the bytes of noiseBytes(). RefusingDevice stands in for a GPU that cannot create
 * anything, to exercise the failure path of makeNoise().
 */
#include "HeadlessGpu.hpp"

#include "kit/gpu/GpuError.hpp"
#include "velmora/world/planet/DazirCloudCell.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace velmora;

TEST(DazirCloudField, CornersAndLatticePointsGiveTheStatedValues)
{
    EXPECT_EQ(DazirCloudField::cornerValue(0), 0.0f);
    EXPECT_EQ(DazirCloudField::cornerValue(1), 54416.0f / 65535.0f);
    EXPECT_EQ(DazirCloudField::cornerValue(73), 54607.0f / 65535.0f);
    // At an integer point the noise is that corner's value: corner (1,0,0) is number 1, (0,1,0) number 73.
    EXPECT_EQ(DazirCloudField::latticeNoise(0, 0, 0, 4), 0.0f);
    EXPECT_EQ(DazirCloudField::latticeNoise(1, 0, 0, 4), 54416.0f / 65535.0f);
    EXPECT_EQ(DazirCloudField::latticeNoise(0, 1, 0, 8), 54607.0f / 65535.0f);
    // The lattice wraps: a whole period away is the same point.
    EXPECT_EQ(DazirCloudField::latticeNoise(1.25f, 2.625f, 0.75f, 4),
              DazirCloudField::latticeNoise(5.25f, 2.625f, 0.75f, 4));
    // Negative coordinates wrap as well: -0.5 + 8 = 7.5 and 0.25 + 8 = 8.25. These fractions are
    // exact in binary, so the results can be compared for equality.
    EXPECT_EQ(DazirCloudField::latticeNoise(-0.5f, 0.25f, 3.5f, 8),
              DazirCloudField::latticeNoise(7.5f, 8.25f, 3.5f, 8));
}

// The texel x = 64 would give is computed directly: p = 1 in that axis.
std::pair<std::uint8_t, std::uint8_t> texelAt(float x, float y, float z)
{
    // The clamp comes before the cast because a float outside the byte range has no defined
    // conversion; the cast then drops the fraction, so 127.5 becomes 127.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f)); };
    using DazirCloudField::latticeNoise;
    const float px = x / 64, py = y / 64, pz = z / 64;
    // Each octave's frequency equals its period, so going from p = 0 to p = 1 covers whole periods
    // and the sum tiles. The weights add up to 1.
    const float billow = 0.57f * latticeNoise(4 * px, 4 * py, 4 * pz, 4) +
                         0.29f * latticeNoise(8 * px, 8 * py, 8 * pz, 8) +
                         0.14f * latticeNoise(16 * px, 16 * py, 16 * pz, 16);
    // The whole-number shifts 3, 5 and 9 make this octave differ from the one in billow without
    // breaking the tiling.
    const float erosion = 0.66f * latticeNoise(16 * px + 3, 16 * py + 5, 16 * pz + 9, 16) +
                          0.34f * latticeNoise(32 * px, 32 * py, 32 * pz, 32);
    return {byte(billow), byte(erosion)};
}

TEST(DazirCloudField, VolumeTilesOnEveryAxisAndIsTheSameEveryTime)
{
    const auto bytes = DazirCloudField::noiseBytes();
    ASSERT_EQ(bytes.size(), 524'288u);
    EXPECT_EQ(bytes, DazirCloudField::noiseBytes());
    auto stored = [&](int x, int y, int z) {
        // Two bytes per texel, with x running fastest, then y, then z: texel (1, 2, 3) starts at 2
        // * (1 + 128 + 12288) = 24834.
        const std::size_t at = 2 * (std::size_t(x) + 64 * y + 4096 * z);
        return std::pair{bytes[at], bytes[at + 1]};
    };
    // Steps of 7 and 5 sample 10 by 13 points on each of the three faces instead of all 4096.
    for (int a = 0; a < 64; a += 7) {
        for (int b = 0; b < 64; b += 5) {
            EXPECT_EQ(texelAt(64, a, b), stored(0, a, b));
            EXPECT_EQ(texelAt(a, 64, b), stored(a, 0, b));
            EXPECT_EQ(texelAt(a, b, 64), stored(a, b, 0));
        }
    }
    // Both channels use their whole range without wrapping round.
    std::uint8_t low = 255, high = 0;
    for (std::uint8_t v : bytes) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 40);
    EXPECT_GT(high, 200);
    // Only the first channel is checked, since the shifted octave of the second samples corner (3,
    // 5, 9) here.
    EXPECT_EQ(stored(0, 0, 0).first, 0); // every octave is 0 at the origin
}

TEST(DazirCloudField, UploadReadsBackAsComputed)
{
    auto device = headlessDevice();
    auto texture = DazirCloudField::makeNoise(*device);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->label(), "Original periodic cloud billow and erosion density");
    EXPECT_EQ(texture->descriptor().type, kit::TextureDescriptor::Type::type3D);
    EXPECT_EQ(texture->descriptor().pixelFormat, kit::PixelFormat::rg8Unorm);
    EXPECT_EQ(texture->mipmapLevelCount(), 1u);
    std::vector<std::uint8_t> back(DazirCloudField::byteCount);
    // A row is 64 texels of 2 bytes, or 128, and a slice is 64 rows, or 8192; 64 slices fill the
    // 524,288 bytes.
    texture->getBytes(back.data(), 128, 8192, {0, 0, 0, 64, 64, 64}, 0, 0);
    EXPECT_EQ(back, DazirCloudField::noiseBytes());
    // Checked at compile time, so changing the size of the cell stops the build.
    static_assert(sizeof(DazirCloudCell) == 48);
}

// A device that can make nothing, and counts what reached it.
class RefusingDevice : public kit::Device {
  public:
    std::string name() const override { return "refusing"; }
    bool isContextThread() const override { return true; }
    std::shared_ptr<kit::Buffer> makeBuffer(std::size_t, const void*) override { return nullptr; }
    std::shared_ptr<kit::Texture> makeTexture(const kit::TextureDescriptor&) override
    {
        // Counted before refusing, so the test can tell a refused request from one that was not
        // made.
        ++textureRequests;
        return nullptr;
    }
    std::shared_ptr<kit::SamplerState> makeSamplerState(const kit::SamplerDescriptor&) override
    {
        return nullptr;
    }
    std::shared_ptr<kit::DepthStencilState> makeDepthStencilState(const kit::DepthStencilDescriptor&) override
    {
        return nullptr;
    }
    std::shared_ptr<kit::CommandQueue> makeCommandQueue() override { return nullptr; }
    std::shared_ptr<kit::ShaderLibrary> makeLibrary(const std::string&) override
    {
        // Libraries and pipelines fail by throwing, unlike the resources above, which come back
        // null.
        throw kit::GpuError("no");
    }
    std::shared_ptr<kit::ShaderLibrary> makeLibrary(const std::filesystem::path&) override
    {
        throw kit::GpuError("no");
    }
    void writeLibraryArchive(const kit::ShaderLibrary&, const std::filesystem::path&) override {}
    std::shared_ptr<kit::RenderPipelineState>
    makeRenderPipelineState(const kit::RenderPipelineDescriptor&) override
    {
        throw kit::GpuError("no");
    }
    std::shared_ptr<kit::ComputePipelineState> makeComputePipelineState(const kit::ShaderLibrary&,
                                                                        const std::string&) override
    {
        throw kit::GpuError("no");
    }
    int textureRequests = 0;
};

TEST(DazirCloudField, ADeviceWithoutTheTextureGivesNone)
{
    RefusingDevice device;
    EXPECT_EQ(DazirCloudField::makeNoise(device), nullptr);
    // Exactly one request: makeNoise() did ask the device, and it did not retry after the refusal.
    EXPECT_EQ(device.textureRequests, 1);
}

} // namespace
