// The ocean view as a window runs it under reduced motion, where its budget asks for frames only on change:
// the host's description applied to a view with the timer driver, each frame through the frame routine into
// the view's drawable pool, the renderer over the world's shared set. Every clock is the hand-driven timers'
// uptime, so the main loop runs at the test's pace. The window-shape tests read the finished drawable back at
// the window's pixels as the main window composites it, at the drawn scale of a software rasteriser, and
// require the planet's silhouette to be as wide as it is tall.
#include "FrameRig.hpp"
#include "OceanViewSupport.hpp"
#include "RimChecks.hpp"

#include "../PngWriter.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "velmora/viewkit/DrawnPlanet.hpp"
#include "velmora/world/view/DazirDrawablePool.hpp"
#include "velmora/world/view/DazirFrameEntry.hpp"
#include "velmora/world/view/DazirWorldView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iostream>
#include <vector>
#include "TestPaths.hpp"

namespace {

using namespace velmora;

struct TimersUptime : kit::UptimeClock {
    const testing_support::ManualWorldTimers* timers = nullptr;
    double uptime() const override { return timers->now; }
};

// The shared set exists already: the host makes its renderer at once.
struct ReadySource : DazirRendererSource {
    Maker maker;
    std::optional<Maker> cached() override { return maker; }
    void load(Completion completion) override { completion(maker, std::nullopt); }
};

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom
};

struct StillViewRig {
    testing_support::ManualWorldTimers timers;
    std::deque<std::function<void()>> posted;
    testing_support::FakeViewWindow window;
    std::shared_ptr<kit::FixedPowerStatus> power = std::make_shared<kit::FixedPowerStatus>();
    kit::HeadlessSystemEvents events;
    RenderPowerMonitor monitor{RenderPowerMonitor::Services{power, &events, nullptr, &timers}};
    DazirDrawablePool drawables{headlessDevice()};
    TimersUptime uptime;
    testing_support::FixedWallClock wall;
    std::shared_ptr<const DazirSharedResources> resources = testing_support::worldSet(4);
    ReadySource source;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator =
        std::make_shared<DazirWorldView::Coordinator>();
    std::shared_ptr<DazirMetalView> view;
    std::vector<bool> frames; // per frame the driver ran: whether it went to the GPU
    double zoom = 0;
    std::optional<DazirMetalView::Drawable> shown; // the last frame drawn
    // A software rasteriser: frames slower than the interval, so the view draws at half the window's pixels.
    bool slowRasteriser = false;
    // Half the window's pixels a side, where the picture's geometry is checked at round numbers; unset, the
    // floor the device itself draws down to.
    std::optional<double> drawnScaleFloor = DazirMetalView::minimumDrawnScale;

    StillViewRig()
    {
        uptime.timers = &timers;
        source.maker = [this](const DazirRenderSurface& surface) {
            DazirRenderer::Borrowed borrowed;
            borrowed.sceneSampleCount = resources->sampleCount;
            borrowed.resources = resources;
            borrowed.clearance = resources->clearance;
            DazirRenderer::Services s;
            s.wallClock = &wall;
            s.uptimeClock = &uptime;
            s.environment = kit::Environment(kit::Environment::Variables{});
            s.restCosmosEnabled = [] { return false; };
            s.today = [] { return kit::Date{800'000'000}; };
            return std::make_shared<DazirRenderer>(surface, borrowed, s);
        };
    }

    DazirMetalView::Services services()
    {
        DazirMetalView::Services s;
        s.device = headlessDevice();
        s.timers = &timers;
        s.post = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        s.drawables = &drawables;
        s.drawFrame = [this](DazirRenderer& renderer, const DazirMetalView::Drawable& drawable) {
            const DazirRenderer::FrameStatus status = DazirFrameEntry::draw(renderer, *view, drawable);
            frames.push_back(status == DazirRenderer::FrameStatus::submitted);
            if (frames.back()) {
                shown = drawable;
            }
            drawables.finished(drawable.id);
            return status;
        };
        s.reportsFrameTimes = slowRasteriser; // its frame times come from the test
        s.drawnScaleFloor = drawnScaleFloor;
        s.monitor = &monitor;
        s.environment = kit::Environment(kit::Environment::Variables{});
        return s;
    }

    DazirWorldView description()
    {
        DazirWorldView d;
        d.reducedMotion = true;
        d.zoom = {[this] { return zoom; }, [this](double z) { zoom = z; }};
        return d;
    }

    void show(const DazirWorldView& d, double width = 240, double height = 150)
    {
        view = d.makeView(services(), source, coordinator);
        while (slowRasteriser && view->drawnScale() > view->drawnScaleFloor()) {
            view->frameFinished(1);
        }
        view->setBounds(width, height);
        view->moveToWindow(&window);
        d.update(*view, *coordinator);
    }

    // The main loop until one more frame has gone to the GPU.
    void nextFrame()
    {
        const long before = drawn();
        for (int turn = 0; turn < 2000 && drawn() == before; ++turn) {
            run(1.0 / 96);
        }
        ASSERT_GT(drawn(), before) << "the view drew no frame";
    }

    // The last frame as the main window composites it: read back at the window's pixels.
    Picture composite(std::uint32_t width, std::uint32_t height)
    {
        Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
        const auto buffer = view->renderer()->queue()->makeCommandBuffer();
        kit::BlitCommandEncoder blit = buffer->makeBlitCommandEncoder("Test composite");
        blit.readBack(shown->texture, width, height, picture.rgba.data(), std::size_t{width} * 4);
        blit.endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        return picture;
    }

    // The main loop for `seconds`: due timers fire, then the acquisitions they posted run.
    void run(double seconds)
    {
        const double step = 1.0 / 96;
        for (double ran = 0; ran < seconds - 1e-9; ran += step) {
            timers.advance(step);
            while (!posted.empty()) {
                auto job = std::move(posted.front());
                posted.pop_front();
                job();
            }
        }
    }

    long drawn() const { return std::count(frames.begin(), frames.end(), true); }
};

TEST(DazirStillView, AStillSceneIsDrawnOnceThenHeldAtAQuarterOfTheRate)
{
    StillViewRig rig;
    rig.show(rig.description());
    ASSERT_TRUE(rig.view->renderer());
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 24);
    rig.run(1);
    ASSERT_GE(rig.frames.size(), 2u);
    EXPECT_TRUE(rig.frames[0]);
    EXPECT_FALSE(rig.frames[1]) << "the second identical frame is unchanged";
    EXPECT_EQ(rig.drawn(), 1);
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 4) << "an unchanged frame lowers the driver's rate";

    const std::size_t before = rig.frames.size();
    rig.run(2);
    EXPECT_NEAR(double(rig.frames.size() - before), 8, 1) << "four frames a second while nothing changes";
    EXPECT_EQ(rig.drawn(), 1);
}

TEST(DazirStillView, AChangeIsDrawnAndRestoresTheRate)
{
    StillViewRig rig;
    rig.show(rig.description());
    rig.run(1);
    ASSERT_EQ(rig.view->preferredFramesPerSecond, 4);

    DazirWorldView changed = rig.description();
    changed.progress = 0.6;
    changed.update(*rig.view, *rig.coordinator);
    const long drawnBefore = rig.drawn();
    rig.run(0.5);
    EXPECT_GT(rig.drawn(), drawnBefore) << "the eased progress changes the picture";
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 24) << "a changed frame restores the budget's rate";
}

void write(const Picture& picture, const std::string& name)
{
    std::vector<std::uint8_t> rgb(std::size_t{picture.width} * picture.height * 3);
    for (std::size_t i = 0; i < std::size_t{picture.width} * picture.height; ++i) {
        std::copy_n(&picture.rgba[i * 4], 3, &rgb[i * 3]);
    }
    EXPECT_TRUE(png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "ocean" / name, picture.width,
                           picture.height, rgb));
}

// The planet's fitted width and height: the bright pixels reached from the picture's centre (sea, land and
// the clouds on it, brighter than space) and, of their outline, the points inside the picture (a frame that
// fills a window of another shape cuts the planet at the picture's edges). An axis-aligned ellipse
// A x² + B y² + C x + D y = 1 fitted to those points by least squares has width / height = √(B / A).
struct Fit {
    double ratio = 0;    // width / height
    double height = 0;   // pixels
    std::size_t rim = 0; // outline points fitted
};

Fit fitPlanet(const Picture& picture)
{
    const int w = static_cast<int>(picture.width), h = static_cast<int>(picture.height);
    const auto index = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x;
    };
    const auto lit = [&](int x, int y) {
        const std::uint8_t* p = &picture.rgba[index(x, y) * 4];
        return p[0] + p[1] + p[2] > 120;
    };
    std::vector<bool> planet(static_cast<std::size_t>(w) * h, false);
    std::vector<std::pair<int, int>> stack{{w / 2, h / 2}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h || planet[index(x, y)] || !lit(x, y)) {
            continue;
        }
        planet[index(x, y)] = true;
        stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    // Space: what is not planet, reached from the picture's border (so dark reefs and shadows inside the
    // planet are not its outline).
    std::vector<bool> space(planet.size(), false);
    for (int x = 0; x < w; ++x) {
        stack.insert(stack.end(), {{x, 0}, {x, h - 1}});
    }
    for (int y = 0; y < h; ++y) {
        stack.insert(stack.end(), {{0, y}, {w - 1, y}});
    }
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x < 0 || y < 0 || x >= w || y >= h || space[index(x, y)] || planet[index(x, y)]) {
            continue;
        }
        space[index(x, y)] = true;
        stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    // Normal equations of the fit, in coordinates about the picture's centre scaled by its height.
    std::array<std::array<double, 5>, 4> m{};
    Fit fit;
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            if (!planet[index(x, y)] || !(space[index(x + 1, y)] || space[index(x - 1, y)] ||
                                          space[index(x, y + 1)] || space[index(x, y - 1)])) {
                continue;
            }
            const double u = (x - w / 2.0) / h, v = (y - h / 2.0) / h;
            const std::array<double, 4> row{u * u, v * v, u, v};
            for (std::size_t r = 0; r < 4; ++r) {
                for (std::size_t c = 0; c < 4; ++c) {
                    m[r][c] += row[r] * row[c];
                }
                m[r][4] += row[r];
            }
            ++fit.rim;
        }
    }
    for (std::size_t p = 0; p < 4; ++p) { // Gauss-Jordan elimination with partial pivoting
        std::size_t best = p;
        for (std::size_t r = p + 1; r < 4; ++r) {
            best = std::abs(m[r][p]) > std::abs(m[best][p]) ? r : best;
        }
        std::swap(m[p], m[best]);
        if (std::abs(m[p][p]) < 1e-12) {
            return fit;
        }
        for (std::size_t r = 0; r < 4; ++r) {
            if (r != p) {
                const double f = m[r][p] / m[p][p];
                for (std::size_t c = p; c < 5; ++c) {
                    m[r][c] -= f * m[p][c];
                }
            }
        }
    }
    const double a = m[0][4] / m[0][0], b = m[1][4] / m[1][1], c = m[2][4] / m[2][2], d = m[3][4] / m[3][3];
    if (a > 0 && b > 0) {
        fit.ratio = std::sqrt(b / a);
        fit.height = 2 * h * std::sqrt((1 + c * c / (4 * a) + d * d / (4 * b)) / b);
    }
    return fit;
}

void expectRound(const Picture& picture, const std::string& name)
{
    write(picture, name);
    const Fit fit = fitPlanet(picture);
    std::cout << name << ": planet fitted width / height " << fit.ratio << ", height " << fit.height
              << " pixels, over " << fit.rim << " rim points\n";
    EXPECT_GT(fit.height, picture.height / 4.0) << "the planet shows";
    EXPECT_NEAR(fit.ratio, 1.0, 0.02) << name;
}

TEST(DazirStillView, ThePlanetIsRoundAtEveryWindowShape)
{
    struct Shape {
        const char* name;
        std::uint32_t width, height;
    };
    for (const Shape shape : {Shape{"default", 1360, 860}, Shape{"wide-short", 1360, 380},
                              Shape{"tall", 700, 900}, Shape{"compact", 560, 380}}) {
        SCOPED_TRACE(shape.name);
        StillViewRig rig;
        rig.slowRasteriser = true;
        rig.show(rig.description(), shape.width, shape.height);
        rig.nextFrame();
        ASSERT_TRUE(rig.shown);
        EXPECT_EQ(rig.shown->texture->width(), shape.width / 2) << "drawn at half the window's pixels";
        expectRound(rig.composite(shape.width, shape.height), std::string("aspect-") + shape.name + ".png");
    }
}

// A live resize: the window takes its new shape at once, while the frame on show was drawn for the old one
// until the next frame comes; neither may stretch the planet. From a short shape to a taller one, so the
// old frame's middle, which fills the new shape, holds the whole planet for the fit.
TEST(DazirStillView, ThePlanetStaysRoundThroughALiveResize)
{
    struct Resize {
        const char* name;
        std::uint32_t fromWidth, fromHeight, toWidth, toHeight;
    };
    for (const Resize r : {Resize{"wide-short-to-default", 1360, 380, 1360, 860},
                           Resize{"compact-to-tall", 560, 380, 700, 900}}) {
        SCOPED_TRACE(r.name);
        StillViewRig rig;
        rig.slowRasteriser = true;
        rig.show(rig.description(), r.fromWidth, r.fromHeight);
        rig.nextFrame();
        rig.view->setBounds(r.toWidth, r.toHeight);
        expectRound(rig.composite(r.toWidth, r.toHeight),
                    std::string("aspect-") + r.name + "-before-frame.png");
        rig.nextFrame();
        expectRound(rig.composite(r.toWidth, r.toHeight),
                    std::string("aspect-") + r.name + "-next-frame.png");
    }
}

// On a software rasteriser the world draws one sample a pixel at its lowest drawn scale (0.4 of the window's
// pixels a side), which the window shows scaled up: the planet's rim must still read as a smooth curve, not
// a staircase of drawn pixels.
TEST(DazirStillView, ThePlanetsRimIsSmoothWhereTheWorldDrawsOneSampleAtItsLowestScale)
{
    StillViewRig rig;
    rig.resources = testing_support::worldSet(1);
    rig.slowRasteriser = true;
    rig.drawnScaleFloor.reset(); // the device's own floor
    rig.show(rig.description(), 1360, 860);
    rig.nextFrame();
    ASSERT_TRUE(rig.shown);
    const DazirMetalView::PixelSize drawn = DazirMetalView::scaled({1360, 860}, rig.view->drawnScaleFloor());
    ASSERT_EQ(rig.shown->texture->width(), drawn.width)
        << "drawn at the floor's share of the window's pixels";
    std::cout << "drawn at " << drawn.width << " x " << drawn.height << " for a 1360 x 860 window\n";
    const Picture picture = rig.composite(1360, 860);
    write(picture, "rim-one-sample.png");
    const auto walked =
        testing_support::rim::walk(picture.rgba, picture.width, picture.height,
                                   rig.view->renderer()->makeUniforms(static_cast<double>(drawn.width),
                                                                      static_cast<double>(drawn.height)));
    std::cout << "rim: " << walked.edges << " of " << walked.points << " outline points where sea meets sky, "
              << "edge " << walked.meanOffset << " px outside the outline, jitter " << walked.jitter
              << " px\n";
    EXPECT_GT(walked.edges, walked.points * 3 / 4) << "the sea meets the sky along most of the outline";
    EXPECT_LT(std::abs(walked.meanOffset), 2.0) << "the drawn edge follows the sphere's outline";
    // A rim box-filtered exactly at the drawn pixels, scaled up the same way, measures 0.15 pixels: the
    // glow's peak, a pixel thin, reads a little differently at each position of the edge within a pixel.
    EXPECT_LT(walked.jitter, 0.25) << "the rim steps along the drawn pixels";
}

} // namespace

// What the main window reports of the planet it shows (for the acceptance checker): the renderer's
// placement of the last frame, through the read-back's cut and scaling to the window's pixels, as
// MainWindowWorld follows it.
DrawnPlanet reported(const StillViewRig& rig, std::uint32_t width, std::uint32_t height)
{
    const auto& placed = rig.view->renderer()->framePlacement;
    EXPECT_TRUE(placed) << "the renderer keeps the last frame's placement";
    if (!placed) {
        return {};
    }
    const auto drawn = DrawnPlanet::of(placed->viewProjection, placed->model, placed->width, placed->height);
    EXPECT_TRUE(drawn) << "the planet lies in front of the eye";
    return drawn ? drawn->filling(width, height) : DrawnPlanet{};
}

// The report is round and, where the whole planet lies inside the picture (a window narrower than the
// planet cuts it at the sides, and the fit of what is left is no measure), the picture's own fit agrees with
// the outline it reports. That outline is the sea's; the lit planet in the picture reaches further by its
// atmosphere's glow (about a twelfth of its height).
void expectReportedIsShown(const DrawnPlanet& report, const Picture& picture, const std::string& name)
{
    write(picture, name);
    ASSERT_TRUE(report.outline) << name << ": the planet lies wholly in front of the eye";
    const DrawnPlanet::Axes& outline = *report.outline;
    const Fit fit = fitPlanet(picture);
    const bool whole = outline.width < picture.width && outline.height < picture.height;
    std::cout << name << ": reported " << outline.width << "×" << outline.height << " (width / height "
              << outline.ratio() << ", in the middle of the view " << report.centred.ratio()
              << "), the picture's fit " << fit.ratio << " and " << fit.height << " pixels high"
              << (whole ? "" : " of a planet cut at the picture's edges") << "\n";
    EXPECT_NEAR(report.centred.ratio(), 1.0, 0.02) << name;
    EXPECT_NEAR(outline.ratio(), 1.0, 0.02) << name << ": the camera looks at the planet";
    if (whole) {
        EXPECT_NEAR(fit.ratio, outline.ratio(), 0.03) << name;
        EXPECT_GT(fit.height, 0.97 * outline.height) << name;
        EXPECT_LT(fit.height, 1.12 * outline.height) << name;
    }
}

// A window resized to a very wide or a very tall shape: while it still shows the frame drawn for its old
// shape, and once the next frame has come at the new one, the planet the window reports is round and is
// the planet its picture shows.
TEST(DazirStillView, AResizedWindowReportsTheRoundPlanetItShows)
{
    struct Resize {
        const char* name;
        std::uint32_t width, height;
    };
    for (const Resize r :
         {Resize{"very-wide", 1600, 300}, Resize{"very-tall", 420, 1000}, Resize{"tall", 720, 1000}}) {
        SCOPED_TRACE(r.name);
        StillViewRig rig;
        rig.slowRasteriser = true;
        rig.show(rig.description(), 1360, 860);
        rig.nextFrame();
        rig.view->setBounds(r.width, r.height);
        expectReportedIsShown(reported(rig, r.width, r.height), rig.composite(r.width, r.height),
                              std::string("report-") + r.name + "-before-frame.png");
        rig.nextFrame();
        ASSERT_EQ(rig.view->renderer()->framePlacement->width, r.width / 2) << "drawn for the new shape";
        expectReportedIsShown(reported(rig, r.width, r.height), rig.composite(r.width, r.height),
                              std::string("report-") + r.name + "-settled.png");
    }
}

// A frame whose projection was made for one shape in a drawable of another (a renderer that followed the
// window's new shape before its drawable did) squeezes the planet, and the report says by how much: the
// frame drawn for 1360 × 860, squeezed into a drawable a short window's shape and shown at 1360 × 380.
TEST(DazirStillView, AFrameInADrawableOfAnotherShapeReportsItsStretch)
{
    StillViewRig rig;
    rig.slowRasteriser = true;
    rig.show(rig.description(), 1360, 860);
    rig.nextFrame();
    const auto& placed = rig.view->renderer()->framePlacement;
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->width, 680);
    EXPECT_EQ(placed->height, 430);
    const auto squeezed = DrawnPlanet::of(placed->viewProjection, placed->model, 680, 190);
    ASSERT_TRUE(squeezed);
    const DrawnPlanet report = squeezed->filling(1360, 380);
    // The same squeeze done to the picture, row by row.
    const Picture whole = rig.composite(1360, 860);
    Picture picture{1360, 380, std::vector<std::uint8_t>(std::size_t{1360} * 380 * 4)};
    for (std::size_t y = 0; y < 380; ++y) {
        const std::size_t from = (2 * y + 1) * 860 / (2 * 380);
        std::copy_n(&whole.rgba[from * 1360 * 4], 1360 * 4, &picture.rgba[y * 1360 * 4]);
    }
    write(picture, "report-squeezed-drawable.png");
    const Fit fit = fitPlanet(picture);
    ASSERT_TRUE(report.outline);
    std::cout << "report-squeezed-drawable.png: reported " << report.centred.width << "×"
              << report.centred.height << " (width / height " << report.centred.ratio()
              << "), the picture's fit " << fit.ratio << "\n";
    EXPECT_NEAR(report.centred.ratio(), 430.0 / 190.0, 0.01) << "the projection's shape over the drawable's";
    EXPECT_GT(std::abs(report.centred.ratio() - 1), 0.02) << "stretched past the acceptance checker's 2 %";
    EXPECT_NEAR(fit.ratio / report.outline->ratio(), 1.0, 0.03) << "the picture shows the reported stretch";
}
