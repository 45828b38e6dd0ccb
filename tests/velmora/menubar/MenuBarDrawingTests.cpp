// The tray's planet mark and status image: rotation steps, the globe texture,
// the widths, and pixel samples of the ring and the satellite. Pictures of
// every phase's image land in the build folder's test-output/menubar/.
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/menubar/MenuBarLightDrawing.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include "TestPaths.hpp"

using namespace velmora;
namespace Planet = velmora::MenuBarPlanetDrawing;
namespace Light = velmora::MenuBarLightDrawing;

namespace {

constexpr double sampleScale = 3;

std::shared_ptr<kit::Image> mark(double orbit, bool active, double intensity, bool dark = false)
{
    return kit::Graphics::drawImage({30, 22}, sampleScale, [&](kit::Canvas& canvas) {
        Planet::draw(canvas, *Planet::texture(0.1), orbit, active, intensity, dark);
    });
}

// A point of the tilted orbit in image points (y downwards).
kit::Point orbitPoint(double theta)
{
    const double c = 0.9205048534524404, s = 0.3907311284892737;
    return {15 + 12.1 * std::cos(theta) * c - 3.8 * std::sin(theta) * s,
            22 - (11 + 12.1 * std::cos(theta) * s + 3.8 * std::sin(theta) * c)};
}

} // namespace

TEST(MenuBarPlanetDrawing, FrameRotationIsTheCentreOfOneOf288Steps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rotation;
        int step;
    };
    for (const Case c : {Case{0, 0},
                         {1.0, 0},
                         {-0.25, 216},
                         {nan, 0},
                         {inf, 0},
                         {0.999, 287},
                         {-0.001, 287},
                         {0.5, 144},
                         {3.25, 72}}) {
        EXPECT_EQ(Planet::rotationStep(c.rotation), c.step) << c.rotation;
        EXPECT_DOUBLE_EQ(Planet::frameRotation(c.rotation), (c.step + 0.5) / 288) << c.rotation;
    }
    EXPECT_EQ(Planet::texture(0.999), Planet::texture(-0.001)) << "one cached texture for step 287";
    EXPECT_NE(Planet::texture(0.0), Planet::texture(0.5));
}

TEST(MenuBarPlanetDrawing, TheTextureIsAGlobeWithClearCornersAndASoftOutline)
{
    const auto t = Planet::texture(0.3);
    ASSERT_EQ(t->pixelWidth(), 68);
    ASSERT_EQ(t->pixelHeight(), 68);
    EXPECT_DOUBLE_EQ(t->width(), 17);
    EXPECT_FALSE(t->isTemplate);
    for (auto [x, y] : {std::pair{0, 0}, {67, 0}, {0, 67}, {67, 67}})
        EXPECT_EQ(t->pixel(x, y).alpha, 0) << x << "," << y;
    EXPECT_DOUBLE_EQ(t->pixel(34, 34).alpha, 1);
    int partial = 0;
    for (int x = 0; x < 68; ++x) {
        const double a = t->pixel(x, 34).alpha;
        partial += a > 0 && a < 1;
    }
    EXPECT_GE(partial, 2) << "the outline is antialiased on both sides";
    // The same angle renders the same pixels, cached or not.
    const auto fresh = Planet::makeTexture(2 * M_PI * Planet::rotationStep(0.3) / 288);
    EXPECT_TRUE(std::equal(fresh->data(), fresh->data() + 68 * 68, t->data()));
}

TEST(MenuBarPlanetDrawing, TheRingShowsOnlyWhileActiveFromFaintCyanToAmber)
{
    const kit::Point top{15, 1.45}; // the ring's top, far from the orbit
    EXPECT_EQ(mark(0.5, false, 1)->pixelAt(top.x, top.y).alpha, 0) << "no ring when inactive";
    const kit::Color faint = mark(0.5, true, 0)->pixelAt(top.x, top.y);
    EXPECT_NEAR(faint.alpha, 0.2, 0.1);
    EXPECT_GT(faint.green, faint.red) << "cyan at intensity 0";
    const kit::Color full = mark(0.5, true, 1)->pixelAt(top.x, top.y);
    EXPECT_GT(full.alpha, 0.9);
    EXPECT_GT(full.red, full.blue + 0.3) << "amber at intensity 1";
    // Out-of-range intensities: above 1 draws as 1, not a number as 0.
    const auto over = mark(0.5, true, 7);
    const auto full1 = mark(0.5, true, 1);
    EXPECT_TRUE(
        std::equal(over->data(), over->data() + over->pixelWidth() * over->pixelHeight(), full1->data()));
    const auto nan = mark(0.5, true, std::numeric_limits<double>::quiet_NaN());
    const auto zero = mark(0.5, true, 0);
    EXPECT_TRUE(std::equal(nan->data(), nan->data() + nan->pixelWidth() * nan->pixelHeight(), zero->data()));
}

TEST(MenuBarPlanetDrawing, TheSatellitePassesBehindTheGlobeAndInFrontWithAHighlight)
{
    // Orbit 0.25: behind the globe, so its place shows the globe as without it.
    const kit::Point behind = orbitPoint(M_PI / 2);
    EXPECT_EQ(mark(0.25, false, 0)->pixelAt(behind.x, behind.y),
              mark(0.5, false, 0)->pixelAt(behind.x, behind.y));
    // Orbit 0.75: in front, gold, with a pale highlight up and to the left.
    const kit::Point front = orbitPoint(3 * M_PI / 2);
    const auto image = mark(0.75, false, 0);
    const kit::Color dot = image->pixelAt(front.x + 0.7, front.y + 0.4);
    EXPECT_GT(dot.red, 0.9);
    EXPECT_LT(dot.blue, 0.5);
    const kit::Color shine = image->pixelAt(front.x - 0.25, front.y - 0.45);
    EXPECT_GT(shine.green, 0.88);
    EXPECT_GT(shine.blue, 0.6);
    EXPECT_NE(mark(0.5, false, 0)->pixelAt(front.x + 0.7, front.y + 0.4), dot);
}

// The tray redraws its icon at every slot size each time the light moves on, many times a second all day:
// what the drawing keeps to paint the next redraw faster must not grow with every place the satellite
// passes. Each step of the orbit is drawn twice in a row, as when only the globe's turn changed between two
// redraws, once around the whole orbit.
TEST(MenuBarPlanetDrawing, TheTrayIconDrawnAroundItsWholeOrbitKeepsLittleMemory)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "the sanitizer's allocator keeps no count the C library's would";
    }
    const auto drawEverySlot = [&](const Planet::IconLook& look) {
        for (const int pixels : Planet::trayIconSizes) {
            ASSERT_TRUE(Planet::iconImage(pixels, look));
        }
    };
    Planet::IconLook look;
    drawEverySlot(look); // the globe's texture and the drawing's own stores, made once
    const std::size_t before = kit::MemoryArenas::bytesInUse();
    for (int step = 0; step < Planet::orbitSteps; ++step) {
        look.orbit = double(step) / Planet::orbitSteps;
        for (const double rotation : {0.1, 0.2}) {
            look.rotation = rotation;
            drawEverySlot(look);
        }
    }
    const double keptMB = (double(kit::MemoryArenas::bytesInUse()) - double(before)) / (1 << 20);
    EXPECT_LT(keptMB, 4.0) << "kept after one turn of the orbit, MB";
}

TEST(MenuBarLightDrawing, WidthsScalesAndTheTitleBesideTheMark)
{
    EXPECT_DOUBLE_EQ(Light::imageWidth(""), 30);
    const double dev = Light::imageWidth("DEV");
    EXPECT_EQ(dev, std::ceil(dev));
    EXPECT_GT(dev, 38 + 15);
    EXPECT_LT(dev, 38 + 45);
    for (auto [given, used] :
         {std::pair{1.0, 1.0}, {1.25, 2.0}, {2.0, 2.0}, {3.0, 3.0}, {4.0, 3.0}, {0.5, 1.0}})
        EXPECT_DOUBLE_EQ(Light::rasterScale(given), used) << given;
    const auto planetOnly = Light::rasterizedImage({}, 2);
    EXPECT_EQ(planetOnly->pixelWidth(), 60);
    EXPECT_EQ(planetOnly->pixelHeight(), 44);
    const auto titled = Light::rasterizedImage({.title = "DEV", .darkAppearance = true}, 3);
    EXPECT_EQ(titled->pixelWidth(), int(dev * 3));
    EXPECT_EQ(titled->pixelHeight(), 66);
    EXPECT_FALSE(titled->isTemplate);
    double brightest = 0;
    for (int x = 31 * 3; x < titled->pixelWidth(); ++x)
        for (int y = 0; y < titled->pixelHeight(); ++y)
            brightest = std::max(brightest, titled->pixel(x, y).alpha * titled->pixel(x, y).red);
    EXPECT_GT(brightest, 0.8) << "white text on a dark bar";
}

TEST(MenuBarLightDrawing, PicturesOfEveryPhaseLightAndDark)
{
    const std::filesystem::path folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "menubar";
    std::filesystem::create_directories(folder);
    const std::pair<const char*, const char*> phases[] = {
        {"idle", "开始一轮"},      {"working", "工作 12:34"}, {"wrapUp", "收尾 02:10"},
        {"resting", "休息 04:59"}, {"returning", "准备继续"}, {"paused", "已暂停 12:34"},
        {"resetting", "重新安顿"}, {"ended", "开始一轮"},     {"hidden", ""}};
    for (bool dark : {false, true})
        for (auto [name, title] : phases)
            for (double ring : {-1.0, 0.0, 0.5, 1.0}) { // -1: no pulse
                const Light::Label label{.title = title,
                                         .active = ring >= 0,
                                         .intensity = std::max(ring, 0.0),
                                         .rotation = 0.2,
                                         .orbit = 0.8,
                                         .darkAppearance = dark};
                auto image = Light::rasterizedImage(label, 2);
                const auto file =
                    folder /
                    (std::string(name) + (dark ? "-dark" : "-light") +
                     (ring < 0 ? std::string("-still") : "-ring" + std::to_string(int(ring * 10))) + ".png");
                ASSERT_TRUE(kit::Graphics::writePNG(*image, file.string()));
            }
}
