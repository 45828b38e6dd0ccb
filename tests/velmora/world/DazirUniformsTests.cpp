/*
 * Checks the block of values that a renderer hands its shaders for one frame. Each rendering test
 * builds a renderer from a rig, sets its public fields or the rig's clock, preference or catalog,
 * calls makeUniforms with a picture size, and compares lanes of the result with numbers worked out
 * by hand or rebuilt from the camera's pose. The call must come after the settings and before
 * frameFieldOfView is read for the frame. The last test replaces every value and sends the block
 * through a compute program, which ties the C++ layout to the shader's declaration.
 */
#include "RendererSupport.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace velmora;
using testing_support::RendererRig;

// Radians in one degree, so 48 * degrees is about 0.838.
constexpr float degrees = 0.017453292519943295f;

// False as soon as one of the sixteen entries is infinite or NaN, which is what a division by zero
// in a projection or a view would leave behind.
bool finite(const kit::Float4x4& m)
{
    for (const auto& column : m.columns) {
        for (const float v : column) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

// Compares entry by entry with an absolute tolerance, so large entries get no extra room. Callers
// pass a wider one where rounding builds up, as in a matrix times its inverse.
void expectNear(const kit::Float4x4& a, const kit::Float4x4& b, float tolerance = 1e-5f)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(a.columns[c][r], b.columns[c][r], tolerance) << "column " << c << " row " << r;
        }
    }
}

// The view stays at 48° up to a zoom of 0.5 and is 63° from 0.84 on. The row at 0.67 lies midway
// between those zooms and expects 55.5°, midway between the angles.
TEST(DazirUniformsTest, TheWorldCameraWidensItsViewAsItComesDown)
{
    RendererRig rig;
    auto renderer = rig.make();
    struct Row {
        float zoom, degrees;
    };
    for (const Row row : {Row{0.2f, 48}, Row{0.5f, 48}, Row{0.67f, 55.5f}, Row{0.84f, 63}, Row{1, 63}}) {
        renderer->camera.zoom = row.zoom;
        const DazirUniforms u = renderer->makeUniforms(1920, 1080);
        // row.degrees is the angle in degrees, while the bare name is the conversion factor
        // declared at the top.
        EXPECT_NEAR(renderer->frameFieldOfView, row.degrees * degrees, 1e-6f) << row.zoom;
        EXPECT_EQ(u.frame.z, row.zoom);
        const auto pose = renderer->camera.pose();
        // Rebuilt with the renderer's own functions in the same order, projection times view, so
        // the result can be compared exactly. Swapping the factors would give another matrix.
        const auto expected =
            DazirMatrix::multiply(DazirRenderer::projection(renderer->frameFieldOfView, 1920, 1080),
                                  DazirRenderer::lookAt(pose.eye, pose.target, pose.up));
        EXPECT_EQ(u.viewProjection, expected);
        EXPECT_EQ(u.model, pose.model);
        EXPECT_EQ(u.camera, kit::Float4(pose.eye, 1));
        EXPECT_EQ(u.frame.w, pose.focusDistance);
        expectNear(DazirMatrix::multiply(u.viewProjection, u.inverseViewProjection),
                   kit::Float4x4::identity(), 1e-3f);
    }
}

// Width over height is 2 here, so the x scale is half the y scale. The -0.025 in the third column
// is multiplied by a negative z and then divided by the distance, which lifts the whole picture by
// 0.025 in clip units at every depth.
TEST(DazirUniformsTest, TheProjectionIsExactAndAZeroSideCountsAsOne)
{
    const float fov = 48 * degrees;
    const float sy = 1 / std::tan(fov / 2);
    const kit::Float4x4 p = DazirRenderer::projection(fov, 1600, 800);
    EXPECT_EQ(p.columns[0], (std::array<float, 4>{sy / 2, 0, 0, 0}));
    EXPECT_EQ(p.columns[1], (std::array<float, 4>{0, sy, 0, 0}));
    EXPECT_EQ(p.columns[2], (std::array<float, 4>{0, -0.025f, -1.000171422958374f, -1}));
    EXPECT_EQ(p.columns[3], (std::array<float, 4>{0, 0, -0.006001028697937727f, 0}));
    // A point on the near plane maps to depth 0, one on the far plane (35) to depth 1.
    for (const auto& [distance, depth] : {std::pair{0.006f, 0.0f}, std::pair{35.0f, 1.0f}}) {
        // A point in front of the camera has z = -distance, and the -1 in the third column makes
        // its w equal to the distance. Dividing by the distance is therefore the perspective
        // divide. At 35 the sum is 35.006 - 0.006 = 35, which gives depth 1.
        const float clipZ = p.columns[2][2] * -distance + p.columns[3][2];
        EXPECT_NEAR(clipZ / distance, depth, 1e-5f);
    }
    // With a height of 0 the ratio is 1920 / 1, and with a width of 0 it is 1 / 860, so neither
    // call divides by zero.
    EXPECT_FLOAT_EQ(DazirRenderer::projection(fov, 1920, 0).columns[0][0], sy / 1920);
    EXPECT_FLOAT_EQ(DazirRenderer::projection(fov, 0, 860).columns[0][0], sy * 860);

    RendererRig rig;
    auto renderer = rig.make();
    for (const auto& [w, h] : {std::pair{1920.0, 0.0}, std::pair{0.0, 860.0}, std::pair{0.0, 0.0}}) {
        const DazirUniforms u = renderer->makeUniforms(w, h);
        EXPECT_TRUE(finite(u.viewProjection) && finite(u.inverseViewProjection)) << w << " × " << h;
        // Only the matrices count a zero side as one; the frame lane still reports the size as it
        // was passed.
        EXPECT_EQ(u.frame.x, static_cast<float>(w));
        EXPECT_EQ(u.frame.y, static_cast<float>(h));
    }
}

// The same renderer state is turned into uniforms twice, with only reducedMotion changed between
// the calls, so the differences come from that flag.
TEST(DazirUniformsTest, ReducedMotionStillsTheBreathAndTheGlowSway)
{
    RendererRig rig;
    auto renderer = rig.make();
    // The sway follows sin(0.041 × time). At time 0 it would be zero, and the moving glow could
    // not be told from the still one.
    renderer->time = 20;
    rig.wall.seconds += 1.3; // mid-inhale
    renderer->camera.zoom = 0.9f;
    const DazirUniforms moving = renderer->makeUniforms(800, 600);
    EXPECT_EQ(moving.effects.y, 0);
    EXPECT_NE(moving.breath.y, 0.5f);

    renderer->reducedMotion = true;
    const DazirUniforms still = renderer->makeUniforms(800, 600);
    EXPECT_EQ(still.effects.y, 1);
    EXPECT_EQ(still.breath.y, 0.5f);
    const auto pose = renderer->camera.pose();
    const tessavin::FocusLightBasis basis({pose.eye.x, pose.eye.y, pose.eye.z},
                                          {pose.target.x, pose.target.y, pose.target.z},
                                          {pose.up.x, pose.up.y, pose.up.z});
    // The first argument is the sway, zero when motion is reduced. The second reaches
    // smoothstep(1) = 1 at a zoom of 0.9, so the glow is compared at its full strength.
    const auto glow = basis.glowDirection(0, kit::smoothstep((0.9f - 0.45f) / 0.45f));
    EXPECT_EQ(still.focusGlow.x, glow[0]);
    EXPECT_EQ(still.focusGlow.y, glow[1]);
    EXPECT_EQ(still.focusGlow.z, glow[2]);
    EXPECT_NE(moving.focusGlow.x, glow[0]) << "sin(0.041 × 20) sways it while motion is allowed";
}

// Without a presented response the five target values are used: four fill the aurora lane and the
// fifth opens auroraMotion. Once a response is presented it replaces all five. breath.w is one
// minus the pulse, so 0.25 gives 0.75.
TEST(DazirUniformsTest, TheAuroraFallsBackToItsTargetResponseAndAStillPulse)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->auroraSettings.response = {0.1, 0.2, 0.3, 0.4, 0.5};
    renderer->auroraSettings.flow = 0.65;
    renderer->eyeDim = 0.25f;
    renderer->auroraPresentation.pulse = 0;
    rig.wall.seconds += 1.3;
    const DazirUniforms u = renderer->makeUniforms(800, 600);
    EXPECT_EQ(u.aurora, (kit::Float4{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(u.auroraMotion, (kit::Float4{0.5f, 0.65f, 0.25f, 0}));
    EXPECT_EQ(u.breath.w, 1);
    EXPECT_EQ(u.breath.y, 0.5f) << "a pulse of 0 holds the breath at its middle";
    EXPECT_EQ(u.breath.z, 1) << "aurora style";

    renderer->auroraPresentation.response = tessavin::AuroraResponse{0.9, 0.8, 0.7, 0.6, 0.55};
    renderer->auroraPresentation.pulse = 0.25;
    const DazirUniforms presented = renderer->makeUniforms(800, 600);
    EXPECT_EQ(presented.aurora, (kit::Float4{0.9f, 0.8f, 0.7f, 0.6f}));
    EXPECT_EQ(presented.auroraMotion.x, 0.55f);
    EXPECT_EQ(presented.breath.w, 0.75f);
}

// Settings of 5 and -5 show the two limits, 1.48 and 0.18 radians. The setting is not the angle
// itself, since 0.36 gives 0.5.
TEST(DazirUniformsTest, ScenicElevationStaysWithinItsRange)
{
    RendererRig rig;
    auto renderer = rig.make();
    WorldCatalogSettings settings;
    settings.scenicSite = 1;
    renderer->setCatalogSettings(settings);
    const kit::Float3 c = CatalogDrift::center();
    struct Row {
        float elevation, expected;
    };
    for (const Row row : {Row{5, 1.48f}, Row{-5, 0.18f}, Row{0.36f, 0.5f}}) {
        renderer->catalogElevation = row.elevation;
        // Differs from the expected frame.z of 1, which shows that the scenic view ignores the
        // world camera's zoom.
        renderer->camera.zoom = 0.2f;
        const DazirUniforms u = renderer->makeUniforms(1000, 1000);
        EXPECT_EQ(u.model, kit::Float4x4::identity());
        EXPECT_EQ(u.frame.z, 1);
        EXPECT_NEAR(renderer->frameFieldOfView, 48 * degrees, 1e-7f);
        const kit::Float3 eye = u.camera.xyz();
        // The point looked at: from the centre direction it steps 0.045 and 0.058 back along two
        // tangents at right angles, returns to unit length and is raised to 1.008. The first
        // tangent comes from a cross product with the y axis, so the centre must not lie on that
        // axis.
        const kit::Float3 target =
            kit::normalize(c - kit::normalize(kit::cross({0, 1, 0}, c)) * 0.045f -
                           kit::normalize(kit::cross(c, kit::normalize(kit::cross({0, 1, 0}, c)))) * 0.058f) *
            1.008f;
        const kit::Float3 offset = eye - target;
        EXPECT_NEAR(u.frame.w, kit::length(offset), 1e-5f);
        // The dot product is the sine of the eye's angle above the plane at right angles to the
        // centre direction. Near 1.48 the arcsine magnifies rounding about elevenfold, which the
        // tolerance has to allow for.
        EXPECT_NEAR(std::asin(kit::dot(offset, kit::normalize(c)) / kit::length(offset)), row.expected, 2e-3f)
            << row.elevation;
    }
}

// A catalog with a single asset under the given number, so a test can select that number or miss
// it.
std::shared_ptr<const CatalogManifest> oneAssetCatalog(std::int64_t number)
{
    auto manifest = std::make_shared<CatalogManifest>();
    CatalogAsset asset;
    asset.number = number;
    asset.zone = "surface";
    asset.behavior = "float";
    asset.anchor = {0, 0, 1};
    asset.scale = 0.01f;
    CatalogAsset::LOD lod;
    // Half the diagonal of these bounds is √3, which the scale of 0.01 brings to a radius of about
    // 0.0173. The studio distance below is worked out from it.
    lod.bounds = {{-1, -1, 0}, {1, 1, 2}};
    asset.lods = {lod};
    manifest->assets = {asset};
    return manifest;
}

TEST(DazirUniformsTest, TheCatalogCameraKeepsItsEyeAboveTheSeaAndFallsBackWithoutItsAsset)
{
    RendererRig rig;
    // Set before make, so that the renderer is built with this catalog.
    rig.catalog = oneAssetCatalog(7);
    auto renderer = rig.make();
    WorldCatalogSettings settings;
    settings.enabled = true;
    settings.inspect = true;
    settings.selected = 7;
    renderer->setCatalogSettings(settings);
    // Negative elevations would take the eye down towards the water; its distance from the
    // planet's centre must still be at least 1.012.
    for (const float elevation : {-3.0f, -1.0f, 0.0f, 1.0f}) {
        renderer->catalogElevation = elevation;
        const DazirUniforms u = renderer->makeUniforms(640, 480);
        EXPECT_GE(kit::length(u.camera.xyz()), 1.012f - 1e-5f) << elevation;
        EXPECT_EQ(u.model, kit::Float4x4::identity());
        EXPECT_EQ(u.frame.z, 1);
    }
    settings.isolate = true; // the studio: a fixed pose 1.7 out along z
    renderer->setCatalogSettings(settings);
    renderer->catalogElevation = 0;
    const DazirUniforms studio = renderer->makeUniforms(640, 480);
    // 3.3 × the bounding radius (half the diagonal of a 2-unit cube, scaled by 0.01), straight in front.
    EXPECT_NEAR(studio.frame.w, 3.3f * std::sqrt(3.0f) * 0.01f, 1e-5f);
    // The undollied distance is about 0.0572, barely above the limit, so a dolly of 0.1 runs into
    // it.
    renderer->catalogDolly = 0.1f;
    EXPECT_NEAR(renderer->makeUniforms(640, 480).frame.w, 0.055f, 1e-6f) << "never nearer than 0.055";

    // The manifest holds only number 7. Inspect and isolate are still on, yet the world camera's
    // model and zoom come back.
    settings.selected = 8;
    renderer->setCatalogSettings(settings);
    renderer->camera.zoom = 0.3f;
    const DazirUniforms world = renderer->makeUniforms(640, 480);
    EXPECT_EQ(world.model, renderer->camera.pose().model);
    EXPECT_EQ(world.frame.z, 0.3f);
}

// With the sun along y, a y up vector would be parallel to the line of sight, and their cross
// product would be zero.
TEST(DazirUniformsTest, TheSunOverheadTakesXAsItsShadowUp)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->climate.sunDirection = {0, 1, 0};
    const DazirUniforms u = renderer->makeUniforms(800, 600);
    EXPECT_TRUE(finite(u.lightViewProjection));
    const kit::Float4x4 view = DazirRenderer::lookAt({0, 4.8f, 0}, {0, 0, 0}, {1, 0, 0});
    kit::Float4x4 ortho;
    // The box reaches 1.48 to each side. Depth is (distance - 0.1) / 8.4, so it runs from 0 at 0.1
    // to 1 at 8.5, and the planet's centre comes out near 0.56.
    ortho.columns[0] = {1 / 1.48f, 0, 0, 0};
    ortho.columns[1] = {0, 1 / 1.48f, 0, 0};
    ortho.columns[2] = {0, 0, -1 / 8.4f, 0};
    ortho.columns[3] = {0, 0, -0.1f / 8.4f, 1};
    EXPECT_EQ(u.lightViewProjection, DazirMatrix::multiply(ortho, view));
    // The planet's centre sits mid-box: 4.8 in front of the sun's eye.
    const kit::Float4 centre = DazirMatrix::transform(u.lightViewProjection, {0, 0, 0, 1});
    EXPECT_NEAR(centre.z, (4.8f - 0.1f) / 8.4f, 1e-6f);
}

// Within each lane compared whole, the four expected values differ, so two swapped components
// would show.
TEST(DazirUniformsTest, LanesCarryTheRendererState)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->progress = 0.3f;
    renderer->richness = 0.6f;
    renderer->signal = 0.7f;
    renderer->time = 12;
    renderer->resting = 0.5f;
    renderer->signalMix = 0.4f;
    renderer->cloudAmount = 0.8f;
    renderer->cloudSize = 1.2f;
    renderer->cloudAltitude = 0.5f;
    renderer->cloudEvolution = 0.9f;
    renderer->backgroundGlow = 0.5f;
    renderer->worldInput.localGlowGain = 1.1;
    renderer->worldInput.motionGain = 0.95;
    renderer->localResponsePhase.radians = 2;
    DazirUniforms u = renderer->makeUniforms(800, 600);
    EXPECT_EQ(u.life, (kit::Float4{0.3f, 0.6f, 0.7f, 12}));
    EXPECT_EQ(u.effects, (kit::Float4{0.5f, 0, 0.4f, 1.05f}));
    // Altitude is mapped rather than copied: 0.5 becomes 0.04 + 0.07 = 0.11.
    EXPECT_EQ(u.cloudTuning, (kit::Float4{0.8f, 1.2f, 0.04f + 0.14f * 0.5f, 0.9f}));
    EXPECT_EQ(u.skyLight, (kit::Float4{0.5f, 1.1f, 0.95f, 2}));
    EXPECT_EQ(u.lantern.w, 1);
    EXPECT_EQ(u.weather.y, renderer->climate.rain);

    struct Row {
        std::optional<bool> override;
        bool preference;
        float resting;
        float dimming;
    };
    // An override decides when it is set, otherwise the preference does. When on, the glow is
    // dimmed to 0.6 less 0.3 × resting, with resting held to at most 1: 0.5 gives 0.45, and 2
    // gives 0.3. When off, the factor is 1.
    for (const Row& row :
         {Row{std::nullopt, true, 0, 0.6f}, Row{std::nullopt, true, 0.5f, 0.45f},
          Row{std::nullopt, true, 2, 0.3f}, Row{false, true, 0, 1}, Row{true, false, 0, 0.6f}}) {
        rig.deepSky = row.preference;
        renderer->cosmos.override = row.override;
        renderer->resting = row.resting;
        // At 1 the lane holds the dimming factor alone.
        renderer->backgroundGlow = 1;
        EXPECT_FLOAT_EQ(renderer->makeUniforms(800, 600).skyLight.x, row.dimming);
    }
}

TEST(DazirUniformsTest, AProgramReadsEveryLaneWhereTheBlockPutsIt)
{
    RendererRig rig;
    auto renderer = rig.make();
    DazirUniforms u = renderer->makeUniforms(1280, 720);
    // Every float distinct, so a lane read from the wrong place shows.
    auto* floats = reinterpret_cast<float*>(&u);
    for (std::size_t i = 0; i < sizeof u / sizeof(float); ++i) {
        // Halves of this size are exact in a float, so the values can later be compared byte for
        // byte.
        floats[i] = static_cast<float>(i) + 0.5f;
    }
    // The program copies four matrices of four columns and twenty single lanes, 36 in all. It must
    // write them in the order of the C++ members, because the result is compared with the struct
    // as one run of memory. A new member needs a lane here too.
    const std::string kernel =
        kit::BindingTable::glslDefinitions() + "#ifdef KERNEL_copyWorldUniforms\n" +
        "layout(local_size_x = 1) in;\n" + worldUniformsGlsl +
        R"(layout(std430, binding = KERNEL_BUFFER(1)) readonly buffer Block { WorldUniforms u; };
layout(std430, binding = KERNEL_BUFFER(0)) buffer Lanes { vec4 lanes[36]; };
void main() {
    for (int c = 0; c < 4; ++c) {
        lanes[c] = u.viewProjection[c];
        lanes[4 + c] = u.model[c];
        lanes[8 + c] = u.inverseViewProjection[c];
        lanes[12 + c] = u.lightViewProjection[c];
    }
    lanes[16] = u.camera; lanes[17] = u.life; lanes[18] = u.frame; lanes[19] = u.effects;
    lanes[20] = u.sun; lanes[21] = u.lantern; lanes[22] = u.breath; lanes[23] = u.aurora;
    lanes[24] = u.auroraSpace; lanes[25] = u.auroraMotion; lanes[26] = u.auroraShape; lanes[27] = u.weather;
    lanes[28] = u.daylight; lanes[29] = u.weatherMotion; lanes[30] = u.weatherDetail; lanes[31] = u.cloudTuning;
    lanes[32] = u.skyLight; lanes[33] = u.focusLight; lanes[34] = u.focusSun; lanes[35] = u.focusGlow;
}
#endif
)";
    auto device = rig.device;
    auto library = device->makeLibrary(kernel);
    auto pipeline = device->makeComputePipelineState(*library, "copyWorldUniforms");
    auto lanes = device->makeBuffer(sizeof u, nullptr);
    // None of the values sent is zero, so a lane the program fails to write shows up as a
    // difference.
    std::memset(lanes->contents(), 0, sizeof u);
    auto buffer = renderer->queue()->makeCommandBuffer();
    auto compute = buffer->makeComputeCommandEncoder();
    compute.setComputePipelineState(pipeline);
    // Slots must match the program's bindings: the block is read from 1 and the lanes are written
    // to 0.
    compute.setBytes(&u, sizeof u, 1);
    compute.setBuffer(lanes, 0, 0);
    compute.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
    compute.endEncoding();
    buffer->commit();
    // The lanes may be read only after the work has finished. A failed buffer ends the test at the
    // next check, before its contents are compared.
    buffer->waitUntilCompleted();
    ASSERT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    EXPECT_EQ(std::memcmp(lanes->contents(), &u, sizeof u), 0);
}

} // namespace
