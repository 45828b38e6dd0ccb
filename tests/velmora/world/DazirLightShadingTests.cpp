// The light programs a software rasteriser draws with, beside the full ones a GPU draws with. A GPU's
// programs must stay the full ones byte for byte; the light ones must still show the same world: the same
// planet outline and the same colours region by region, from the overview, near the sea, at rest and under
// clouds. The pictures (full on the left, light on the right) land in the build folder's test-output/ocean/.
#include "FlakyDevice.hpp"
#include "FrameReadback.hpp"
#include "FrameRig.hpp"

#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/view/DazirMetalView.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/planet/DazirShaders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace velmora;
using namespace testing_support::ocean;
using testing_support::FrameRig;
using Variant = DazirShaderLibrary::Variant;

// The source as a compiler sees it without `DAZIR_LIGHT_SHADING`: of an `#ifdef` or `#if defined(...)` on
// that name the `#else` side, of an `#ifndef` the body, with those directive lines dropped. Every other
// line, directives of other conditionals included, is kept as it stands.
std::string withoutLightShading(const std::string& source)
{
    struct Open {
        bool ours = false;
        bool kept = true;
    };
    std::vector<Open> open;
    const auto visible = [&] {
        for (const Open& o : open) {
            if (o.ours && !o.kept) {
                return false;
            }
        }
        return true;
    };
    std::string out;
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line)) {
        const bool lineFeed = !lines.eof();
        std::string word, name;
        std::istringstream directive(line);
        directive >> word >> name;
        const bool mentions = line.find(DazirShaderLibrary::lightShadingDefine) != std::string::npos;
        bool emit = visible();
        if (word == "#ifdef" || word == "#ifndef" || word == "#if") {
            open.push_back({mentions, !mentions || word == "#ifndef"});
            emit = emit && !mentions;
        } else if ((word == "#else" || word == "#endif") && !open.empty() && open.back().ours) {
            if (word == "#else") {
                open.back().kept = !open.back().kept;
            } else {
                open.pop_back();
            }
            emit = false;
        } else if (word == "#endif" && !open.empty()) {
            open.pop_back();
        }
        if (emit) {
            out += line;
            out += lineFeed ? "\n" : "";
        }
    }
    return out;
}

TEST(DazirLightShading, TheStripperKeepsTheFullSideOfEachLightBlockOnly)
{
    const std::string marked =
        "a\n#ifdef DAZIR_LIGHT_SHADING\nlight\n#else\nfull\n#endif\nb\n"
        "#ifndef DAZIR_LIGHT_SHADING\nonly full\n#endif\n"
        "#ifdef OTHER\n#ifdef DAZIR_LIGHT_SHADING\nx\n#endif\nother\n#else\nelse\n#endif\n"
        "#if defined(DAZIR_LIGHT_SHADING)\ny\n#endif\nc";
    EXPECT_EQ(withoutLightShading(marked),
              "a\nfull\nb\nonly full\n#ifdef OTHER\nother\n#else\nelse\n#endif\nc");
}

// What a GPU compiles: each piece with the light blocks taken out is today's piece byte for byte. A change
// to what a GPU draws must change this table on purpose.
TEST(DazirLightShading, AGpuCompilesTheFullProgramsByteForByte)
{
    const std::vector<std::pair<std::string, std::string>> pieces = {
        {"world", "c34041abdd33746ffcbf97fb61e66131a06a9751e46e3d1ce4b480ff0e4758d0"},
        {"cloud-volume", "2e578a881a40f49e57918d32cf400353b1c2013916c4ba0aac5e1809d8bac62d"},
        {"continent", "8ba02497fdef5dd30b7490c8b34edaa794c20ebf335c49b63c7eccc3c4f8615a"},
        {"background", "a896748474d12750f41eae9313d33704da0574fc94bab16c13824e5267dcdab1"},
        {"sea", "ecb6a47fd69cb72cccb9b103423f5efb50e51f4ef14d447c006964098bf46a78"},
        {"sky", "7bf9b84ae6bab4d8ce9a717adf92bd31f4a4d8a966ece7e8afbd6480cf50b859"},
        {"aurora", "7262d701a36923fa8858b4bffe78c28e5ec122e98ccc081e43e5b875342131c3"},
        {"catalog", "20fdf5fa6551d163fcb5c615e2e03cec2e148c3fc8993d0726852908217725cc"},
        {"echo", "db1da7d0e81f106fbded205f6fa2faf04675058e49be482bf1b9697575c26a24"},
        {"keepsake", "c1f54b4e09f10d57d5bef30dfe1099322c9b573fe1a4a35e2a162cc3fd50fa7b"},
        {"volcano", "decb2c953979d9af87f09e5a1c7d789563a1d84a7a5917aa88710957a2dc52e8"},
        {"weather", "245832125e735433f8af7bb1f1e520a76148e939857ac2ff36ed7ed853c76fc8"},
        {"deep-sky", "07c77d605f255ed0f17d40411dbcebd0c382a0a235a422b5ddca8e0fe4a143a2"},
    };
    for (const auto& [name, digest] : pieces) {
        EXPECT_EQ(DazirShaderLibrary::sha256(withoutLightShading(DazirShaders::piece(name))), digest) << name;
    }
    const std::string full = DazirShaderLibrary::assembledSource(Variant::full);
    EXPECT_EQ(DazirShaderLibrary::sha256(withoutLightShading(full)),
              "a76331ac7fba5f563b9320b0ef595ea6b898ed5841db780102e4c73a3ad033c6");
    EXPECT_EQ(full, DazirShaderLibrary::assembledSource())
        << "full is what a library is made from by default";
    EXPECT_EQ(full.find(std::string("#define ") + DazirShaderLibrary::lightShadingDefine), std::string::npos);
}

// The light source is the full one with the define in front and the light-only programs behind, so both
// share every line they do not branch on; a software rasteriser gets it, any other device the full one,
// which holds none of the light-only programs.
TEST(DazirLightShading, OnlyASoftwareRasteriserGetsTheLightPrograms)
{
    const std::string full = DazirShaderLibrary::assembledSource(Variant::full);
    const std::string lightOnly = DazirShaders::piece("light-shading");
    EXPECT_EQ(DazirShaderLibrary::assembledSource(Variant::light),
              "#define DAZIR_LIGHT_SHADING 1\n" + full + lightOnly);
    EXPECT_NE(lightOnly.find("#ifdef FRAGMENT_dazirCloudShadowFragment"), std::string::npos);
    EXPECT_EQ(full.find("dazirCloudShadowFragment"), std::string::npos);
    struct Rasteriser : FlakyDevice {
        bool software = false;
        bool isSoftwareRasterizer() const override { return software; }
    };
    Rasteriser device;
    EXPECT_EQ(DazirShaderLibrary::variantFor(device), Variant::full);
    device.software = true;
    EXPECT_EQ(DazirShaderLibrary::variantFor(device), Variant::light);
}

enum class Camera { overview, nearTheSea, rest, cloudy };

struct Shot {
    OceanImage image;
    std::uint32_t underwaterWidth = 0;
    std::uint32_t cloudWidth = 0;
    bool drawsCloudShadow = false;
};

// One frame from `camera` with a still clock: the full programs as a GPU draws them (four samples), or the
// light ones as a software rasteriser does (one sample).
Shot shoot(Camera camera, Variant variant)
{
    FrameRig rig(variant == Variant::full ? 4 : 1, true, false, variant);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    if (camera == Camera::nearTheSea) {
        renderer->camera.zoom = renderer->camera.targetZoom = 0.9f;
    }
    if (camera == Camera::cloudy) {
        // Half the sky clouded, as the program's sea usually is: the clouds' shadow on the sea, the land
        // and the submerged reef is the sun's picture of it in the light programs, a march in the full ones.
        renderer->climate.cloudCoverage = 0.5f;
    }
    if (camera == Camera::rest) {
        renderer->isResting = true;
        renderer->resting = 1;
        renderer->auroraSettings.enabled = true;
        renderer->breathingStyle = 1;
        renderer->auroraPresentation.settle(1, 1, false, renderer->auroraSettings.response);
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    Shot shot{readFrame(*renderer, *rig.surface.drawable)};
    shot.underwaterWidth = renderer->sceneTargets().underwaterColor->descriptor().width;
    shot.cloudWidth = renderer->sceneTargets().cloudVolume->descriptor().width;
    shot.drawsCloudShadow = renderer->cloudShadowTexture() != nullptr;
    return shot;
}

bool planetAt(const OceanImage& image, std::size_t pixel)
{
    return image.surface[pixel * 4 + 3] > 0.04f;
}

// The two display images side by side, full on the left.
void writePair(const OceanImage& full, const OceanImage& light, const std::string& name)
{
    std::vector<std::uint8_t> rgb(std::size_t{width} * 2 * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < 2 * width; ++x) {
            const OceanImage& from = x < width ? full : light;
            const std::uint8_t* texel = &from.display[(std::size_t{y} * width + x % width) * 4];
            std::copy(texel, texel + 3, &rgb[(std::size_t{y} * width * 2 + x) * 3]);
        }
    }
    ASSERT_TRUE(
        png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "ocean" / name, width * 2, height, rgb));
}

// The largest difference of the mean display colour over 60 × 60 blocks, in 8-bit levels, and over the
// whole image.
std::pair<double, double> colourDifference(const OceanImage& a, const OceanImage& b)
{
    constexpr std::uint32_t block = 60;
    double largest = 0;
    double whole[3] = {0, 0, 0};
    for (std::uint32_t by = 0; by < height; by += block) {
        for (std::uint32_t bx = 0; bx < width; bx += block) {
            double sum[3] = {0, 0, 0};
            for (std::uint32_t y = by; y < by + block; ++y) {
                for (std::uint32_t x = bx; x < bx + block; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t at = (std::size_t{y} * width + x) * 4 + std::size_t(c);
                        sum[c] += double(a.display[at]) - double(b.display[at]);
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(sum[c]) / (block * block));
                whole[c] += sum[c];
            }
        }
    }
    double wholeLargest = 0;
    for (double w : whole) {
        wholeLargest = std::max(wholeLargest, std::abs(w) / (double(width) * height));
    }
    return {largest, wholeLargest};
}

TEST(DazirLightShading, TheLightProgramsShowTheSameWorldFromEveryCamera)
{
    const struct {
        Camera camera;
        const char* picture;
    } rows[] = {
        {Camera::overview, "light-shading-overview.png"},
        {Camera::nearTheSea, "light-shading-near-the-sea.png"},
        {Camera::rest, "light-shading-rest.png"},
        {Camera::cloudy, "light-shading-cloudy.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture);
        const Shot full = shoot(row.camera, Variant::full);
        const Shot light = shoot(row.camera, Variant::light);
        writePair(full.image, light.image, row.picture);
        ASSERT_TRUE(full.image.finite && light.image.finite);
        EXPECT_EQ(full.underwaterWidth, width);
        EXPECT_EQ(light.underwaterWidth, width / 2) << "the underwater view is drawn at half size";
        EXPECT_EQ(full.cloudWidth, width / 2);
        EXPECT_EQ(light.cloudWidth, width / 4) << "the cloud layer is drawn at a quarter a side";
        EXPECT_FALSE(full.drawsCloudShadow) << "a GPU marches the clouds' shadow per pixel";
        EXPECT_TRUE(light.drawsCloudShadow) << "the light programs read it from the sun's picture";

        // The planet's outline: the pixels that are planet in one and sky in the other are its antialiased
        // rim, a pixel wide at most.
        std::size_t planet = 0, differing = 0;
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            planet += planetAt(full.image, i) ? 1 : 0;
            differing += planetAt(full.image, i) != planetAt(light.image, i) ? 1 : 0;
        }
        EXPECT_GT(planet, std::size_t{width} * height / 20) << "the planet is in the picture";
        EXPECT_LT(differing, std::size_t{width} * height / 100);

        const auto [block, whole] = colourDifference(full.image, light.image);
        std::cout << row.picture << ": outline pixels differing " << differing << " of " << planet
                  << ", largest block colour difference " << block << " levels, whole image " << whole
                  << "\n";
        EXPECT_LT(block, 12.0) << "no region of the picture changes its colour";
        EXPECT_LT(whole, 4.0);
    }
}

// The light programs' display picture drawn at `scale` of the 480 × 300 window per side and stretched back
// to the window with linear filtering, as the window shows a picture drawn at a lower drawn scale. The
// pictures (half a side on the left, the software floor on the right) land beside the others.
std::vector<std::uint8_t> drawnAtScale(Camera camera, double scale)
{
    FrameRig rig(1, true, false, Variant::light);
    const auto w = static_cast<std::uint32_t>(width * scale);
    const auto h = static_cast<std::uint32_t>(height * scale);
    rig.surface.size = {double(w), double(h)};
    rig.surface.drawable = testing_support::displayTexture(w, h);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    if (camera == Camera::nearTheSea) {
        renderer->camera.zoom = renderer->camera.targetZoom = 0.9f;
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    auto wait = renderer->queue()->makeCommandBuffer();
    wait->commit();
    wait->waitUntilCompleted();
    std::vector<std::uint8_t> drawn(std::size_t{w} * h * 4);
    rig.surface.drawable->getBytes(drawn.data(), std::size_t{w} * 4, 0, {0, 0, 0, w, h, 1}, 0, 0);
    std::vector<std::uint8_t> shown(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * w / width - 0.5, 0.0, double(w - 1));
            const double sy = std::clamp((y + 0.5) * h / height - 0.5, 0.0, double(h - 1));
            const auto x0 = static_cast<std::uint32_t>(sx), y0 = static_cast<std::uint32_t>(sy);
            const std::uint32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                // BGRA as drawn, RGBA as shown.
                const auto at = [&](std::uint32_t px, std::uint32_t py) {
                    return double(drawn[(std::size_t{py} * w + px) * 4 + std::size_t(2 - c)]);
                };
                const double value = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                     (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                shown[(std::size_t{y} * width + x) * 4 + std::size_t(c)] =
                    static_cast<std::uint8_t>(std::lround(value));
            }
        }
    }
    return shown;
}

// A software rasteriser's view draws down to 0.4 of the window a side, not half: stretched back to the
// window the picture softens, but keeps its colours region by region.
TEST(DazirLightShading, APictureDrawnAtTheSoftwareFloorHoldsUpStretchedToTheWindow)
{
    const struct {
        Camera camera;
        const char* picture;
    } rows[] = {
        {Camera::overview, "drawn-scale-overview.png"},
        {Camera::nearTheSea, "drawn-scale-near-the-sea.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.picture);
        OceanImage half, floor;
        half.display = drawnAtScale(row.camera, DazirMetalView::minimumDrawnScale);
        floor.display = drawnAtScale(row.camera, DazirMetalView::softwareMinimumDrawnScale);
        writePair(half, floor, row.picture);
        const auto [block, whole] = colourDifference(half, floor);
        std::cout << row.picture << ": largest block colour difference " << block << " levels, whole image "
                  << whole << "\n";
        EXPECT_LT(block, 6.0) << "no region of the picture changes its colour";
        EXPECT_LT(whole, 2.0);
    }
}

} // namespace

namespace {

// A software rasteriser keeps every texture in plain memory and draws the sky at under half the window's
// pixels: its set bakes the deep sky at half the side (a quarter of the texels), a GPU's as before. The rest
// picture above shows both bakes side by side.
TEST(DazirLightShading, TheLightSetBakesTheDeepSkyAtHalfTheSide)
{
    const struct {
        Variant variant;
        std::uint32_t samples;
        std::uint32_t side;
    } rows[] = {
        {Variant::full, 4, 512},
        {Variant::light, 1, 256},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant == Variant::light ? "light" : "full");
        const FrameRig rig(row.samples, true, false, row.variant);
        ASSERT_TRUE(rig.resources->cosmos) << "the world's programs hold the deep sky's kernels";
        for (const auto* baked : {rig.resources->cosmos->veils.get(), rig.resources->cosmos->sprites.get()}) {
            EXPECT_EQ(baked->width(), row.side) << baked->label();
            EXPECT_EQ(baked->height(), row.side) << baked->label();
            EXPECT_EQ(baked->mipmapLevelCount(), kit::TextureDescriptor::fullMipCount(row.side, row.side))
                << baked->label();
        }
    }
}

} // namespace
