/*
 * Tests how the deep sky is switched, fed to the shader and baked. The settings tests drive a
 * DazirCosmosFrameState by hand: a preference or an override decides the first uniform lane,
 * advance moves presence and richness, and bind turns the state into encoder commands that are
 * read back without drawing. The bake tests share one DazirCosmosGPU and copy its textures to the
 * CPU to look at single texels. The last test compiles a library that lacks a kernel and expects
 * the bake to refuse it.
 */
#include "HeadlessGpu.hpp"
#include "PngWriter.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "kit/foundation/Defaults.hpp"
#include "velmora/l10n/L10n.hpp"

#include "kit/foundation/Resources.hpp"
#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/planet/DazirCosmosError.hpp"
#include "velmora/world/planet/DazirCosmosFrameState.hpp"
#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/planet/RestCosmosSettings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <map>
#include <unistd.h>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using Vector = std::array<float, 4>;

void expectVector(const Vector& actual, const Vector& expected)
{
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "lane " << i;
    }
}

class CosmosSettings : public ::testing::Test {
  protected:
    // The reader is static state, so an empty one is put back after each test; otherwise a
    // preference set here would decide the sky in whatever test runs next.
    void TearDown() override { RestCosmosSettings::setStore({}); }
    void preference(std::optional<bool> value)
    {
        // Answers for the one key and gives nullopt for others, so code that asked for a wrong key
        // would see "absent", fall back to on and fail the tests that set false.
        RestCosmosSettings::setStore([value](const std::string& key) {
            return key == RestCosmosSettings::key ? value : std::nullopt;
        });
    }
};

TEST_F(CosmosSettings, OverrideDecidesOtherwiseThePreferenceWhichDefaultsToOn)
{
    DazirCosmosFrameState state;
    {
        // Without a reader of its own it reads the application's suite, on every call.
        testing_support::TemporaryFolder folder;
        auto suite = std::make_shared<kit::Defaults>("org.sorelle.velmora.tests", folder.path());
        L10n::Override application(suite, {}, kit::Environment(kit::Environment::Variables{}));
        EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 1.0f); // key absent
        suite->setString(RestCosmosSettings::key, "no");
        EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 1.0f); // not a Boolean
        suite->setBool(RestCosmosSettings::key, false);
        EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 0.0f);
        suite->setBool(RestCosmosSettings::key, true);
        EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 1.0f);
    }
    preference(std::nullopt); // absent or not a Boolean
    EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 1.0f);
    preference(false);
    EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 0.0f);
    // The override is tried against the opposite preference both ways, true over false and then
    // false over true, so neither result can come from the preference.
    state.override = true;
    EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 1.0f);
    preference(true);
    state.override = false;
    EXPECT_EQ(state.uniforms(0, 0, false)[0][0], 0.0f);
}

TEST_F(CosmosSettings, UniformsFollowTheBreath)
{
    DazirCosmosFrameState state;
    state.presence = 0.25;
    auto u = state.uniforms(2, 10, false);
    expectVector(u[0], {1, 0.25f, 2, 10});
    // Lane 3 is the breath held to 0…1, so 2 gives 1, while u[0][2] above carries the 2 as it
    // came. Lanes 0 to 2 run linearly with it: lane 0 goes from 1.14 at breath 0 to 1.46 at breath
    // 1.
    expectVector(u[1], {1.46f, 1.0f, 0.24f, 1});
    expectVector(u[2], {0.45f, 0, 0, 0});

    u = state.uniforms(2, 10, true);
    // Reduced motion replaces the breath with a fixed 0.5 and the time with 0. The lanes below are
    // the midpoints: (1.14 + 1.46) / 2 = 1.30, (0.58 + 1.0) / 2 = 0.79 and (0.08 + 0.24) / 2 =
    // 0.16.
    expectVector(u[0], {1, 0.25f, 0.5f, 0});
    expectVector(u[1], {1.30f, 0.79f, 0.16f, 0.5f});
    EXPECT_EQ(u[2][1], 1.0f);

    u = state.uniforms(std::nan(""), std::nanf(""), false);
    expectVector(u[1], {1.14f, 0.58f, 0.08f, 0});
    // Nothing that is not finite reaches the shader.
    EXPECT_EQ(u[0][2], 0.0f);
    EXPECT_EQ(u[0][3], 0.0f);
}

TEST_F(CosmosSettings, AdvanceEasesPresenceUnlessPinnedAndFollowsTheRestBlend)
{
    DazirCosmosFrameState state;
    state.advance(true, 1, 1, 1, false);
    // One step of 1 from a fresh state covers 1 - e^-0.7 of the way to full presence, about 0.503.
    // The tolerance is tight enough to tell this curve from a linear step.
    EXPECT_NEAR(state.presence, 1 - std::exp(-0.7), 1e-12);
    EXPECT_DOUBLE_EQ(state.richness, 1.0);
    state.advance(true, 0, 0, 1, true); // no breathing guide: the halo goes (reduced motion jumps)
    EXPECT_EQ(state.presence, 0.0);
    EXPECT_DOUBLE_EQ(state.richness, 0.45);
    state.override = false; // the deep sky is off: no halo even at rest
    state.advance(true, 1, 0.5, 1, true);
    EXPECT_EQ(state.presence, 0.0);
    // A pinned presence wins over both the disabled sky and the easing. The NaN blend counts as 0,
    // which is why richness comes out at its low end of 0.45 and not as NaN.
    state.pinnedPresence = 0.6;
    state.advance(false, 0, std::nan(""), 1, false);
    EXPECT_EQ(state.presence, 0.6);
    EXPECT_DOUBLE_EQ(state.richness, 0.45);
}

TEST_F(CosmosSettings, BindWithoutBakedResourcesSendsTheSkyDisabledAndNoTextures)
{
    DazirCosmosFrameState state;
    state.override = true;
    kit::CommandBuffer buffer;
    auto encoder = buffer.makeRenderCommandEncoder({});
    // Null stands for a bake that is not there. The override asks for the sky, yet the enabled
    // lane must still be 0, because the shader would otherwise sample textures that are not bound.
    state.bind(encoder, nullptr, 0.5, 3, false);
    encoder.endEncoding();
    ASSERT_EQ(buffer.commands().size(), 3u);
    const auto& bytes = std::get<kit::GpuCommand::SetBytes>(buffer.commands()[0].call);
    EXPECT_EQ(bytes.stage, kit::Function::Stage::fragment);
    EXPECT_EQ(bytes.index, 6u);
    // Three vectors of four 4-byte floats make 48 bytes, the size of the array below. The
    // assertion stops the test before the copy if the layout changes.
    ASSERT_EQ(bytes.length, 48u);
    float sent[12];
    std::memcpy(sent, buffer.bytes(bytes.offset), sizeof sent);
    EXPECT_EQ(sent[0], 0.0f);
    EXPECT_EQ(sent[3], 3.0f);
    for (std::size_t i : {1u, 2u}) {
        const auto& texture = std::get<kit::GpuCommand::SetTexture>(buffer.commands()[i].call);
        // Command 1 fills texture slot 7 and command 2 slot 8; both are set to null explicitly, so
        // no binding from an earlier pass stays in place.
        EXPECT_EQ(texture.index, i + 6);
        EXPECT_EQ(texture.texture, nullptr);
    }
}

// The bake is costly on a software GPU: it runs once for every test below.
class DeepSkyBake : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        auto device = headlessDevice();
        library = DazirShaderLibrary::make(*device, kit::Resources({})).library;
        gpu = std::make_unique<DazirCosmosGPU>(*device, *library);
    }
    static void TearDownTestSuite()
    {
        // The bake was made from the library, so it is released first.
        gpu.reset();
        library.reset();
    }
    static inline std::shared_ptr<kit::ShaderLibrary> library;
    static inline std::unique_ptr<DazirCosmosGPU> gpu;
};

std::vector<float> readLevel(const kit::Texture& texture, std::uint32_t level, std::uint32_t slice)
{
    // The maximum keeps the side at 1 for levels past the end of the chain: 512 >> 9 is 1, but 512
    // >> 10 would be 0. The side serves as width and height, so the texture must be square.
    const std::uint32_t side = std::max(texture.width() >> level, 1u);
    std::vector<std::uint16_t> halves(std::size_t{side} * side * 4);
    // A texel is four 16-bit halves, 8 bytes, hence a row stride of side * 8.
    texture.getBytes(halves.data(), side * 8, 0, {0, 0, 0, side, side, 1}, level, slice);
    std::vector<float> values(halves.size());
    std::transform(halves.begin(), halves.end(), values.begin(), halfToFloat);
    return values;
}

TEST_F(DeepSkyBake, FinishesWithFullMipChainsAndOnlyFiniteTexels)
{
    ASSERT_NE(gpu->veils, nullptr);
    EXPECT_EQ(gpu->veils->label(), "Deep sky veils (baked)");
    EXPECT_EQ(gpu->sprites->label(), "Rosette and spiral galaxy (baked)");
    EXPECT_EQ(gpu->veils->descriptor().type, kit::TextureDescriptor::Type::typeCube);
    EXPECT_EQ(gpu->sprites->descriptor().type, kit::TextureDescriptor::Type::type2DArray);
    EXPECT_EQ(gpu->sprites->descriptor().arrayLength, 2u);
    // A side of 512 is 2^9, so halving down to 1 × 1 takes nine steps and gives ten levels.
    EXPECT_EQ(gpu->veils->mipmapLevelCount(), 10u);
    EXPECT_EQ(gpu->sprites->mipmapLevelCount(), 10u);
    EXPECT_GT(gpu->gpuMilliseconds, 0.0);
    EXPECT_GE(gpu->bakeMilliseconds, gpu->gpuMilliseconds * 0.5);

    for (std::uint32_t face = 0; face < 6; ++face) {
        const auto texels = readLevel(*gpu->veils, 0, face);
        float brightest = 0;
        for (std::size_t i = 0; i < texels.size(); ++i) {
            // A face has 512 * 512 * 4 = 1,048,576 values. ASSERT ends the test at the first bad
            // one, where EXPECT could print a message for each.
            ASSERT_TRUE(std::isfinite(texels[i])) << "face " << face << " value " << i;
            if (i % 4 == 3) {
                ASSERT_EQ(texels[i], 1.0f);
            } else {
                ASSERT_GE(texels[i], 0.0f);
                brightest = std::max(brightest, texels[i]);
            }
        }
        EXPECT_GT(brightest, 0.001f) << "face " << face << " is black";
        EXPECT_LT(brightest, 1.0f) << "the veils are faint";
        const auto last = readLevel(*gpu->veils, 9, face);
        for (float v : last) {
            EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_NEAR(last[3], 1.0f, 1e-3f); // the 1 × 1 level exists and averaged alpha 1
    }
    for (std::uint32_t slice = 0; slice < 2; ++slice) {
        const auto texels = readLevel(*gpu->sprites, 0, slice);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            ASSERT_TRUE(std::isfinite(texels[i]));
            ASSERT_GE(texels[i], 0.0f);
            if (i % 4 == 3) {
                ASSERT_LE(texels[i], 1.0f);
            }
        }
        // Corners fade to no light and no absorption; the middle shines.
        EXPECT_EQ(texels[0], 0.0f);
        EXPECT_EQ(texels[3], 1.0f);
        // Row 256, column 256 of a 512-wide image, times four values per texel. The sum below also
        // takes the red of two other texels near the middle, so a dark spot at the exact centre
        // does not fail the test.
        const std::size_t middle = (256 * 512 + 256) * 4;
        EXPECT_GT(texels[middle] + texels[middle + 1] + texels[middle + 2] + texels[(200 * 512 + 300) * 4] +
                      texels[(150 * 512 + 256) * 4],
                  0.01f)
            << "slice " << slice;
        EXPECT_TRUE(std::isfinite(readLevel(*gpu->sprites, 9, slice)[0]));
    }
}

TEST_F(DeepSkyBake, OneCubeFaceIsWrittenAsAPicture)
{
    // Face 4 (+Z) holds the rosette's rose veil and the band; brightened for the eye.
    const auto texels = readLevel(*gpu->veils, 0, 4);
    std::vector<std::uint8_t> rgb(512 * 512 * 3);
    for (std::size_t i = 0; i < 512 * 512; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Exposure curve, then gamma: a texel of 0.01 gives 1 - e^-0.24 = 0.213, which becomes
            // 0.496 after the power and is stored as 126. Without the factor of 24 the faint veils
            // would look almost black.
            const float exposed = 1.0f - std::exp(-texels[i * 4 + c] * 24.0f);
            rgb[i * 3 + c] =
                static_cast<std::uint8_t>(std::clamp(std::pow(exposed, 1 / 2.2f), 0.0f, 1.0f) * 255.0f);
        }
    }
    std::filesystem::create_directories(SORELLE_TEST_OUTPUT);
    const auto path = std::filesystem::path(SORELLE_TEST_OUTPUT) / "deep-sky-face-4.png";
    ASSERT_TRUE(png::write(path, 512, 512, rgb));
    // The raw pixels take 786,432 bytes, so this bound expects a writer that stores them without
    // shrinking them.
    EXPECT_GT(std::filesystem::file_size(path), 512u * 512u * 3u);
    std::cout << "Wrote " << path << '\n';
}

TEST(DeepSkyResources, ALibraryWithoutTheSpritesKernelGivesNoDeepSky)
{
    auto device = headlessDevice();
    // The source defines a body for the veils kernel alone, so the library itself can be built and
    // the failure has to come from the constructor below.
    const std::string source =
        kit::BindingTable::glslDefinitions() +
        "#ifdef KERNEL_cosmosBakeVeils\nlayout(local_size_x = 8, local_size_y = 8) in;\n"
        "void main() {}\n#endif\n";
    auto library = device->makeLibrary(source);
    try {
        DazirCosmosGPU gpu(*device, *library);
        // FAIL records the failure and returns from the test; it does not depend on the handler
        // below. An exception of another type is not caught here and fails the test as well.
        FAIL() << "a bake without its sprites kernel succeeded";
    } catch (const DazirCosmosError& error) {
        EXPECT_EQ(error, DazirCosmosError(DazirCosmosError::Kind::resources));
    }
}

} // namespace
