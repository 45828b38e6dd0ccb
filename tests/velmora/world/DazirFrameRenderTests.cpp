// Whole frames of the generated world through `drawFrame` on the headless GL device, from the default camera
// at 480 × 300. The pictures land in the build folder's test-output/ocean/ for a person to look at; the
// tests check stated properties of the HDR scene and its surface record.
#include "FrameReadback.hpp"
#include "FrameRig.hpp"
#include "OceanImageChecks.hpp"

#include "kit/gpu/CommandQueue.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using namespace testing_support::ocean;
using testing_support::FrameRig;

enum class Light { day, night, asSampled };

struct Scene {
    tessavin::WorldWeatherPreset preset = tessavin::WorldWeatherPreset::clear;
    double weatherTime = 0;
    Light light = Light::day;
    bool lightningFlash = false;
    double auroraStyle = 0; // 0 off, 1 rest, 2 working
    bool reducedMotion = false;
    bool wholeSea = false; // drop the water tiles: the authored sea sphere instead
    bool deepSky = false;
    double haloPresence = 0;
};

// One drawn frame of `scene`; the clocks stand still, so the climate and aurora set here are what is drawn.
OceanImage render(const Scene& scene, const std::string& png = {}, DazirUniforms* drawn = nullptr)
{
    FrameRig rig(4);
    auto renderer = rig.make();
    renderer->reducedMotion = scene.reducedMotion;
    renderer->weatherPreset = scene.preset;
    renderer->weatherTime = scene.weatherTime;
    renderer->climate = tessavin::WorldClimate::sample(scene.weatherTime, scene.preset, 1);
    const DazirUniforms probe = renderer->makeUniforms(width, height);
    const kit::Float3 eye{probe.camera.x, probe.camera.y, probe.camera.z};
    const kit::Float3 toward = kit::normalize(eye + kit::Float3{0.8f, 1.4f, 0});
    if (scene.light != Light::asSampled) {
        const kit::Float3 sun = scene.light == Light::day ? toward : toward * -1.0f;
        renderer->climate.sunDirection = {sun.x, sun.y, sun.z};
        renderer->climate.sunIntensity = scene.light == Light::day ? 1.0f : 0.0f;
        if (scene.light == Light::night) {
            renderer->climate.sunColor = {0.3f, 0.35f, 0.5f};
            renderer->climate.ambient = 0.05f;
        }
    }
    renderer->cosmos.override = scene.deepSky;
    renderer->cosmos.pinnedPresence = scene.haloPresence;
    if (scene.lightningFlash) {
        renderer->manualLightningStart = 0; // the preview's strike, at the first frame's lightning clock
    }
    if (scene.auroraStyle > 0) {
        const bool working = scene.auroraStyle > 1.5;
        renderer->auroraSettings.enabled = true;
        renderer->auroraSettings.working = working;
        renderer->breathingStyle = scene.auroraStyle;
        renderer->auroraPresentation.settle(1, scene.auroraStyle, working, renderer->auroraSettings.response);
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    OceanImage image = readFrame(*renderer, *rig.surface.drawable);
    if (drawn) {
        *drawn = renderer->makeUniforms(width, height); // the clocks stood still: the frame's block
    }
    if (!png.empty()) {
        writePng(image, png);
    }
    return image;
}

// Display light of the pixels within 12 pixels either side of the planet's limb (`surface` tells the planet).
double limbBand(const OceanImage& image, const OceanImage& surface)
{
    const auto planet = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < int(width) && y < int(height) &&
               surface.surface[(std::size_t(y) * width + std::size_t(x)) * 4 + 3] > 0.04f;
    };
    double sum = 0;
    for (int y = 0; y < int(height); ++y) {
        for (int x = 0; x < int(width); ++x) {
            const bool inside = planet(x, y);
            const bool nearEdge = planet(x + 12, y) != inside || planet(x - 12, y) != inside ||
                                  planet(x, y + 12) != inside || planet(x, y - 12) != inside;
            if (!nearEdge) {
                continue;
            }
            const std::uint8_t* c = &image.display[(std::size_t(y) * width + std::size_t(x)) * 4];
            sum += c[0] + c[1] + c[2];
        }
    }
    return sum;
}

TEST(DazirFrameRender, AClearDayShowsBlueSeaLandAndABrightBlueLimb)
{
    DazirUniforms u;
    const OceanImage day = render({}, "frame-clear-day.png", &u);
    EXPECT_TRUE(day.finite);
    const Coverage c = coverage(day);
    ASSERT_GT(c.sea, std::size_t{width} * height / 20);
    EXPECT_GT(double(c.seaBlueish), 0.95 * double(c.sea));
    EXPECT_GT(c.land, 50u) << "islands facing the camera are drawn as land";
    const SkyLight sky = skyLight(day);
    EXPECT_GT(sky.limbLight, sky.cornerLight);
    EXPECT_GT(sky.limbBlue, sky.cornerBlue);

    // Every island whose peak faces the camera is drawn as land where its peak projects.
    const kit::Float3 eye{u.camera.x, u.camera.y, u.camera.z};
    int facing = 0;
    for (const DazirGeometry::Island& island : DazirGeometry::islands()) {
        const kit::Float3 local = island.center * (1 + DazirGeometry::terrainHeight(island.center));
        const kit::Float3 peak = DazirMatrix::transformPoint(u.model, local);
        if (kit::dot(kit::normalize(peak), kit::normalize(eye - peak)) < 0.3f) {
            continue; // beyond or near the limb
        }
        const kit::Float4 clip = DazirMatrix::transform(u.viewProjection, kit::Float4{peak, 1});
        const double x = (clip.x / clip.w * 0.5 + 0.5) * width;
        const double y = (0.5 - clip.y / clip.w * 0.5) * height;
        if (x < 1 || y < 1 || x >= width - 1 || y >= height - 1) {
            continue;
        }
        ++facing;
        const std::size_t texel = (std::size_t(y) * width + std::size_t(x)) * 4;
        EXPECT_GT(day.surface[texel + 3], 0.99f) << "island at " << x << ", " << y;
    }
    EXPECT_GT(facing, 0);
}

// Pearson correlation of two equally long series.
double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const double n = double(a.size());
    double meanA = 0, meanB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        meanA += a[i] / n;
        meanB += b[i] / n;
    }
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

TEST(DazirFrameRender, TheDisplayShowsTheSceneTheRightWayUp)
{
    // Near the sea the picture is sky above and sea below: nothing in it is mirrored top to bottom.
    FrameRig rig(4);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    renderer->camera.zoom = renderer->camera.targetZoom = 0.9f;
    ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    const OceanImage image = readFrame(*renderer, *rig.surface.drawable);
    writePng(image, "frame-near-the-sea.png");
    const auto at = [](std::uint32_t x, std::uint32_t y) { return (std::size_t{y} * width + x) * 4; };
    ASSERT_LT(image.surface[at(240, 2) + 3], 0.04f) << "the scene's top row is sky";
    ASSERT_GT(image.surface[at(240, height - 3) + 3], 0.04f) << "its bottom row is sea";

    // The composite's light follows the scene's light at the same pixel, not at the mirrored one.
    std::vector<double> scene, mirrored, display;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float* c = &image.color[at(x, y)];
            const float* m = &image.color[at(x, height - 1 - y)];
            const std::uint8_t* d = &image.display[at(x, y)];
            scene.push_back(c[0] + c[1] + c[2]);
            mirrored.push_back(m[0] + m[1] + m[2]);
            display.push_back(d[0] + d[1] + d[2]);
        }
    }
    const double same = correlation(display, scene);
    EXPECT_GT(same, 0.6);
    EXPECT_LT(correlation(display, mirrored), same - 0.5) << same;
}

// Share of sea pixels much darker than the sea's median light: with the sun behind the camera every
// island's shadow falls behind it, out of view, so none should be.
double darkSeaShare(const OceanImage& image)
{
    std::vector<double> light;
    for (std::size_t i = 0; i < image.surface.size(); i += 4) {
        const float mask = image.surface[i + 3];
        if (mask > 0.04f && mask < 0.5f) {
            light.push_back(image.color[i] + image.color[i + 1] + image.color[i + 2]);
        }
    }
    if (light.empty()) {
        return 1;
    }
    std::vector<double> sorted = light;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    const auto dark = std::count_if(light.begin(), light.end(), [&](double v) { return v < 0.6 * median; });
    return double(dark) / double(light.size());
}

TEST(DazirFrameRender, ShadowsFallWhereTheSunIsBlockedNotOnOpenSea)
{
    // A shadow map read upside down threw a mirrored island's shadow onto the open sea.
    const OceanImage day = render({});
    EXPECT_LT(darkSeaShare(day), 0.001);
}

TEST(DazirFrameRender, NightIsDarkerThanDay)
{
    const OceanImage day = render({});
    Scene scene;
    scene.light = Light::night;
    const OceanImage night = render(scene, "frame-night.png");
    EXPECT_TRUE(night.finite);
    const Coverage d = coverage(day);
    const Coverage n = coverage(night);
    ASSERT_GT(n.sea, 0u);
    EXPECT_LT(n.seaLight / double(n.sea), 0.5 * d.seaLight / double(d.sea));
}

TEST(DazirFrameRender, WeatherScenesStayFinite)
{
    struct Case {
        const char* png;
        Scene scene;
    };
    Scene sunset;
    sunset.preset = tessavin::WorldWeatherPreset::sunset;
    sunset.light = Light::asSampled;
    Scene storm;
    storm.preset = tessavin::WorldWeatherPreset::storm;
    storm.lightningFlash = true;
    Scene snow;
    snow.preset = tessavin::WorldWeatherPreset::snow;
    Scene livingEarly;
    livingEarly.preset = tessavin::WorldWeatherPreset::living;
    livingEarly.light = Light::asSampled;
    Scene livingLate = livingEarly;
    livingLate.weatherTime = 4000;
    Scene still;
    still.reducedMotion = true;
    for (const Case& c :
         {Case{"frame-sunset.png", sunset}, Case{"frame-storm-lightning.png", storm},
          Case{"frame-snow.png", snow}, Case{"frame-living-0s.png", livingEarly},
          Case{"frame-living-4000s.png", livingLate}, Case{"frame-reduced-motion.png", still}}) {
        const OceanImage image = render(c.scene, c.png);
        EXPECT_TRUE(image.finite) << c.png;
        EXPECT_GT(coverage(image).sea, 0u) << c.png;
    }
}

TEST(DazirFrameRender, TheAuroraBrightensTheSkyAroundTheLimb)
{
    Scene plain;
    plain.light = Light::night;
    const OceanImage without = render(plain);
    for (const auto& [style, png] :
         {std::pair{1.0, "frame-aurora-rest.png"}, std::pair{2.0, "frame-aurora-working.png"}}) {
        Scene scene = plain;
        scene.auroraStyle = style;
        const OceanImage with = render(scene, png);
        EXPECT_TRUE(with.finite);
        // The aurora is added in the composite: compare the display images around the limb.
        EXPECT_GT(limbBand(with, without), limbBand(without, without)) << style;
    }
}

// Display light of the pixels the sky drew (surface record empty).
double drawnSkyLight(const OceanImage& image)
{
    double sum = 0;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        if (image.surface[i * 4 + 3] <= 0.04f) {
            sum += image.display[i * 4] + image.display[i * 4 + 1] + image.display[i * 4 + 2];
        }
    }
    return sum;
}

TEST(DazirFrameRender, TheDeepSkyAndItsHaloAddLightOnlyWhenOn)
{
    Scene scene;
    scene.light = Light::night;
    const OceanImage plain = render(scene);
    scene.deepSky = true;
    const OceanImage deep = render(scene, "frame-deep-sky.png");
    scene.haloPresence = 1;
    const OceanImage halo = render(scene, "frame-deep-sky-halo.png");
    ASSERT_TRUE(deep.finite && halo.finite);
    EXPECT_GT(drawnSkyLight(deep), drawnSkyLight(plain) * 1.02)
        << "veils, stars and sprites over the background";
    EXPECT_GT(limbBand(halo, plain), limbBand(deep, plain) * 1.02) << "the resonance ring around the limb";
    EXPECT_EQ(coverage(deep).sea, coverage(plain).sea) << "the deep sky never draws over the planet";
}

// Where the view ray through pixel (x, y) passes the planet's centre, in planet radii (its closest approach,
// or the eye's distance for a ray leading away), as the sky program reckons the halo's rings from space.
// Rows run from the top of the picture when `rowsFromTop`.
double ringCoordinate(const DazirUniforms& u, std::uint32_t x, std::uint32_t y, bool rowsFromTop)
{
    const float ndcX = 2.0f * (float(x) + 0.5f) / float(width) - 1.0f;
    const float ndcY = (2.0f * (float(y) + 0.5f) / float(height) - 1.0f) * (rowsFromTop ? -1.0f : 1.0f);
    const kit::Float4 far = DazirMatrix::transform(u.inverseViewProjection, {ndcX, ndcY, 1.0f, 1.0f});
    const kit::Float3 eye{u.camera.x, u.camera.y, u.camera.z};
    const kit::Float3 d = kit::normalize(kit::Float3{far.x / far.w, far.y / far.w, far.z / far.w} - eye);
    const double distance = kit::length(eye);
    const double b = kit::dot(eye, d);
    return b < 0 ? std::sqrt(std::max(distance * distance - b * b, 0.0)) : distance;
}

TEST(DazirFrameRender, TheRestHaloLightsOnlyItsRingsNeverALineOrTheWholeSky)
{
    Scene scene;
    scene.light = Light::night;
    scene.deepSky = true;
    DazirUniforms drawn;
    const OceanImage without = render(scene, {}, &drawn);
    scene.haloPresence = 1;
    const OceanImage with = render(scene, "frame-halo-rings.png");
    ASSERT_TRUE(without.finite && with.finite);
    const kit::Float3 eye{drawn.camera.x, drawn.camera.y, drawn.camera.z};
    ASSERT_GE(kit::length(eye), 2.0f) << "a view from space: the coast's ring coordinate plays no part";

    // Which way the rows run: the way in which the rays that meet the planet land on its pixels.
    const auto at = [](std::uint32_t x, std::uint32_t y) { return (std::size_t{y} * width + x) * 4; };
    const auto agreement = [&](bool rowsFromTop) {
        std::size_t same = 0;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const bool planet = without.surface[at(x, y) + 3] > 0.04f;
                same += (ringCoordinate(drawn, x, y, rowsFromTop) < 0.98) == planet ? 1 : 0;
            }
        }
        return double(same) / (double(width) * height);
    };
    const bool rowsFromTop = agreement(true) >= agreement(false);
    ASSERT_GT(agreement(rowsFromTop), 0.97);

    // The halo's own light at each sky pixel. Its rings, echoes and mote lanes all lie within 2.05 planet
    // radii of the centre, where its aureole has faded to a trace: beyond 2.1 it adds no light.
    std::size_t ringLit = 0;
    std::size_t farLit = 0;
    std::size_t farPixels = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (without.surface[at(x, y) + 3] > 0.04f) {
                continue;
            }
            const float* a = &with.color[at(x, y)];
            const float* b = &without.color[at(x, y)];
            const float added = (a[0] - b[0]) + (a[1] - b[1]) + (a[2] - b[2]);
            const double q = ringCoordinate(drawn, x, y, rowsFromTop);
            if (q > 2.1) {
                ++farPixels;
                farLit += added > 0.01f ? 1 : 0;
            } else if (q < 1.2) {
                ringLit += added > 0.01f ? 1 : 0;
            }
        }
    }
    EXPECT_GT(ringLit, 0u) << "the ring around the limb";
    ASSERT_GT(farPixels, std::size_t{width} * height / 100) << "enough open sky to look at";
    EXPECT_EQ(farLit, 0u)
        << "of " << farPixels
        << " pixels; halo light far from the planet: a line through its centre or oversized motes";
}

TEST(DazirFrameRender, WaterTilesAndTheWholeSeaDrawTheSameSea)
{
    const OceanImage tiled = render({});
    // The same frame with the sea drawn from the authored sphere: a renderer whose set has no tiles.
    FrameRig rig(4);
    auto whole = std::make_shared<DazirSharedResources>(*rig.resources);
    whole->waterIndexBuffer = nullptr;
    rig.resources = whole;
    auto renderer = rig.make();
    renderer->weatherPreset = tessavin::WorldWeatherPreset::clear;
    renderer->climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::clear, 1);
    const DazirUniforms probe = renderer->makeUniforms(width, height);
    const kit::Float3 sun = kit::normalize(kit::Float3{probe.camera.x, probe.camera.y, probe.camera.z} +
                                           kit::Float3{0.8f, 1.4f, 0});
    renderer->climate.sunDirection = {sun.x, sun.y, sun.z};
    renderer->climate.sunIntensity = 1;
    ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    const OceanImage sphere = readFrame(*renderer, *rig.surface.drawable);
    const Coverage a = coverage(tiled);
    const Coverage b = coverage(sphere);
    EXPECT_NEAR(double(a.sea), double(b.sea), 0.01 * double(b.sea));
    EXPECT_NEAR(a.seaLight / double(a.sea), b.seaLight / double(b.sea), 0.02 * b.seaLight / double(b.sea));
}

TEST(DazirFrameRender, EveryWorldProgramBuildsFromTheWholeSource)
{
    const auto set = testing_support::worldSet(4, true);
    ASSERT_NE(set->catalog, nullptr);
    ASSERT_NE(set->volcanoPipelines, nullptr);
    EXPECT_NE(set->auroraPipeline, nullptr);
    EXPECT_NE(set->catalog->studioPipeline, nullptr);
    EXPECT_NE(set->volcanoPipelines->smoke, nullptr);
    EXPECT_NE(headlessDevice()->makeComputePipelineState(*testing_support::worldLibrary(), "collectionPose"),
              nullptr);
}

// Every species alone in the studio, from the inspection camera's first angle and from its side, on one
// contact sheet (a row of first views over a row of side views, each frame box-filtered to half size) for a
// person to name them by.
TEST(DazirFrameRender, EveryCatalogAssetStandsIsolatedInTheStudio)
{
    FrameRig rig(1, true, true);
    ASSERT_NE(rig.resources->catalog, nullptr) << "the content catalog and its programs load";
    const auto& assets = rig.resources->catalog->manifest.assets;
    ASSERT_EQ(assets.size(), 50u);
    constexpr std::uint32_t columns = 10, thumbWidth = width / 2, thumbHeight = height / 2;
    const std::uint32_t rows = 2 * ((static_cast<std::uint32_t>(assets.size()) + columns - 1) / columns);
    std::vector<std::uint8_t> sheet(std::size_t{columns} * thumbWidth * rows * thumbHeight * 3);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        for (const std::uint32_t view : {0u, 1u}) {
            auto renderer = rig.make();
            WorldCatalogSettings settings;
            settings.enabled = true;
            settings.inspect = true;
            settings.isolate = true;
            settings.selected = assets[i].number;
            if (view == 1) {
                settings.inspectionAngle = 1.5707963f;
            }
            renderer->setCatalogSettings(settings);
            ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
            const OceanImage image = readFrame(*renderer, *rig.surface.drawable);
            std::size_t silhouette = 0;
            for (std::size_t t = 0; t < image.surface.size(); t += 4) {
                const float* n = &image.surface[t];
                silhouette += n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > 0.25f ? 1 : 0;
            }
            EXPECT_GT(silhouette, 40u) << assets[i].id;
            EXPECT_TRUE(image.finite) << assets[i].id;
            const std::uint32_t x0 = static_cast<std::uint32_t>(i % columns) * thumbWidth;
            const std::uint32_t y0 = (2 * static_cast<std::uint32_t>(i / columns) + view) * thumbHeight;
            for (std::uint32_t y = 0; y < thumbHeight; ++y) {
                for (std::uint32_t x = 0; x < thumbWidth; ++x) {
                    for (std::size_t c = 0; c < 3; ++c) {
                        unsigned sum = 0;
                        for (const std::uint32_t dy : {0u, 1u}) {
                            for (const std::uint32_t dx : {0u, 1u}) {
                                sum +=
                                    image.display[((std::size_t{2 * y + dy}) * width + 2 * x + dx) * 4 + c];
                            }
                        }
                        sheet[((std::size_t{y0} + y) * columns * thumbWidth + x0 + x) * 3 + c] =
                            static_cast<std::uint8_t>((sum + 2) / 4);
                    }
                }
            }
        }
    }
    ASSERT_TRUE(png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "ocean" / "studio-contact-sheet.png",
                           columns * thumbWidth, rows * thumbHeight, sheet));
}

TEST(DazirFrameRender, TheCatalogAndAnEruptionJoinTheDayFrame)
{
    FrameRig rig(4, true, true);
    auto renderer = rig.make();
    renderer->weatherPreset = tessavin::WorldWeatherPreset::clear;
    renderer->climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::clear, 1);
    WorldCatalogSettings settings;
    settings.enabled = true;
    renderer->setCatalogSettings(settings);
    renderer->volcanoPreviewElapsed = 30;
    EXPECT_NE(rig.resources->volcano, nullptr) << "the content world has its volcano";
    ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    const OceanImage image = readFrame(*renderer, *rig.surface.drawable);
    writePng(image, "frame-catalog-eruption-day.png");
    EXPECT_TRUE(image.finite);
    EXPECT_GT(coverage(image).sea, 0u);
}

} // namespace
