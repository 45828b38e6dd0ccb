// Whole frames of the generated world with focus growth on its islands, through `drawFrame` on the headless
// GL device at 480 × 300. The pictures land in the build folder's test-output/growth/; the tests compare the
// HDR scene with and without the growth scene at the points where plants and butterflies project.
#include "CloseUpChecks.hpp"
#include "FrameRig.hpp"
#include "WorldProgramsSupport.hpp"

#include "../PngWriter.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::FrameRig;

// The readback, the uniforms and the row strides below are computed from these two, so they have
// to agree with the size of the surface that the rig draws to.
constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

struct Frame {
    std::vector<float> color;          // HDR, rows top to bottom
    std::vector<std::uint8_t> display; // the composite's image, BGRA, rows top to bottom
    // Made for the same resting camera as the picture, so that a world point can be projected back
    // to its pixel afterwards.
    DazirUniforms uniforms;
    std::vector<DazirGrowthInstance> instances;
    DazirGrowthFrameState::Drawn drawn;
};

const DazirGrowthGPU& flora()
{
    // The growth pointer is dereferenced unchecked, so the test asserts it before anything here
    // asks for the flora.
    return *testing_support::worldSet(4, true)->growth;
}

// The camera over the middle of the first slots, close enough for plants a hundredth of a radius tall.
kit::Float3 patchCentre(int slots)
{
    // A plain sum is enough, since normalising drops the length: bases (1, 0, 0) and (0, 1, 0) add
    // up to (1, 1, 0) and give the direction (0.707, 0.707, 0) between them.
    kit::Float3 sum{};
    for (int s = 0; s < slots; ++s) {
        for (const auto& item : flora().layout.slots[static_cast<std::size_t>(s)].items) {
            sum = sum + item.base;
        }
    }
    return kit::normalize(sum);
}

// Draws one frame with the camera at rest over the place and copies out what the checks need,
// because the renderer and its rig end with this call. An empty scene gives the bare world, and an
// empty name writes no picture.
Frame render(const std::optional<tessavin::WorldGrowthScene>& scene, kit::Float3 place, float zoom,
             const std::string& png = {})
{
    FrameRig rig(4, true, true);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    // Weather and sun are fixed from the place alone, so two frames of one place differ by their
    // growth scene and not by their light.
    renderer->climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::clear, 1);
    renderer->climate.sunDirection = {place.x, place.y + 0.4f, place.z};
    renderer->climate.sunIntensity = 1;
    renderer->setGrowthScene(scene);
    const auto frame0 = DazirGeometry::SurfaceFrame::at(place);
    renderer->camera.visit(place, frame0.tangent, zoom);
    // The visit is played out before drawing, so that frames to be compared share one viewpoint.
    // The cap of 4000 steps, about 133 seconds of camera time, keeps a camera that never settles
    // from hanging the test.
    for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
        renderer->camera.advance(1.0f / 30, false);
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    Frame frame;
    frame.color = testing_support::finishAndReadHalfTexels(
        *renderer->queue()->makeCommandBuffer(), *renderer->sceneTargets().sceneColor, width, height);
    frame.uniforms = renderer->makeUniforms(width, height);
    frame.instances = renderer->growthFrameState().instances();
    frame.drawn = renderer->growthFrameState().lastDrawn();
    frame.display.resize(std::size_t{width} * height * 4);
    rig.surface.drawable->getBytes(frame.display.data(), std::size_t{width} * 4, 0,
                                   {0, 0, 0, width, height, 1}, 0, 0);
    const auto& display = frame.display;
    if (!png.empty()) {
        std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            // BGRA becomes RGB and alpha is dropped: pixel 1 reads bytes 6, 5 and 4 and writes
            // bytes 3, 4 and 5.
            rgb[i * 3] = display[i * 4 + 2];
            rgb[i * 3 + 1] = display[i * 4 + 1];
            rgb[i * 3 + 2] = display[i * 4];
        }
        EXPECT_TRUE(
            png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "growth" / png, width, height, rgb));
    }
    return frame;
}

// Of the points that project into the picture: how many, and at how many the two frames differ within two
// pixels.
std::pair<std::size_t, std::size_t> changedAt(const Frame& without, const Frame& with,
                                              const std::vector<kit::Float3>& points)
{
    std::size_t shown = 0, changed = 0;
    for (const kit::Float3 p : points) {
        const auto screen = DazirRenderer::echoAnchorScreenPoint(p, with.uniforms);
        // Screen y runs upwards while rows run downwards, hence the opposite open ends: y = 1 is
        // row 0, but y = 0 would be row 300, one past the last, just as x = 1 would be column 480.
        if (!screen || screen->x < 0 || screen->x >= 1 || screen->y <= 0 || screen->y > 1) {
            continue;
        }
        ++shown;
        // For example, the screen point (0.5, 0.75) lands on column 240, row 75.
        const int cx = static_cast<int>(screen->x * width), cy = static_cast<int>((1 - screen->y) * height);
        float largest = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                // At the border the clamp reads an edge pixel more than once, which cannot alter a
                // maximum.
                const int x = std::clamp(cx + dx, 0, static_cast<int>(width) - 1);
                const int y = std::clamp(cy + dy, 0, static_cast<int>(height) - 1);
                const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
                // Colour channels only; a difference in alpha does not count as a visible change.
                for (std::size_t c = 0; c < 3; ++c) {
                    largest = std::max(largest, std::abs(with.color[i + c] - without.color[i + c]));
                }
            }
        }
        changed += largest > 1e-3f ? 1 : 0;
    }
    return {shown, changed};
}

// Needed beside the comparison of frames: std::max keeps its first argument when the second is
// NaN, so changedAt would pass over a NaN pixel as unchanged.
bool allFinite(const Frame& frame)
{
    return std::all_of(frame.color.begin(), frame.color.end(), [](float v) { return std::isfinite(v); });
}

TEST(DazirGrowthRender, GrownPatchesAndAGrowingOneWithButterfliesShowWhereTheyProject)
{
    ASSERT_TRUE(testing_support::worldSet(4, true)->growth) << "the generator's flora loads";
    // Twenty grown slots and the one still growing, so a single viewpoint serves both rows and the
    // bare frame.
    const kit::Float3 place = patchCentre(21);
    struct Row {
        const char* name;
        tessavin::WorldGrowthScene scene;
        const char* png;
    };
    const std::vector<Row> rows = {
        {"twenty grown patches", tessavin::WorldGrowthScene(20, std::nullopt), "grown-20.png"},
        {"and one at 0.9", tessavin::WorldGrowthScene(20, tessavin::WorldGrowthRound{kit::UUID(), 0.9}),
         "growing-0.9.png"},
    };
    const Frame without = render(std::nullopt, place, 1.0f, "bare.png");
    EXPECT_TRUE(without.instances.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Frame with = render(row.scene, place, 1.0f, row.png);
        EXPECT_TRUE(allFinite(with));
        std::vector<kit::Float3> centres;
        for (const auto& instance : with.instances) {
            centres.push_back(instance.center);
        }
        const auto [shown, changed] = changedAt(without, with, centres);
        EXPECT_GT(shown, 10u);
        // Seven in ten, kept in whole numbers: with 40 points shown, at least 28 must have
        // changed. The count of shown points is checked first, as 0 of 0 would pass here.
        EXPECT_GE(changed * 10, shown * 7) << changed << " of " << shown;
        EXPECT_GT(with.drawn.drawn, 0);
        // Grown flora is leaves and bark, not white speckle: no more than 2 % burns to pure white unless the
        // sun's disc is in view.
        const double white = testing_support::closeup::pureWhiteShare(with.display, width, height);
        std::cout << row.name << ": pure white " << 100 * white << " % of the frame\n";
        if (!testing_support::closeup::sunInView(with.uniforms)) {
            EXPECT_LE(white, 0.02);
        }
    }
    // Rendered again without a file name, since the frames of the loop are gone by now and the
    // picture is already written.
    const Frame growing = render(rows[1].scene, place, 1.0f);
    const auto butterflies =
        std::count_if(growing.instances.begin(), growing.instances.end(), [](const auto& i) {
            // An instance's mesh number indexes the manifest's species directly, so the two have
            // to keep the same order.
            return flora().manifest.species[static_cast<std::size_t>(i.mesh)].kind == "butterfly";
        });
    EXPECT_EQ(butterflies, 2) << "two butterflies over a patch at 0.9";
}

} // namespace
