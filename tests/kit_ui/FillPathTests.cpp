// The canvas takes quicker routes for some fills and strokes (rectangles on
// whole pixels, gradients across rows, mid-sized blended fills, translucent
// colours through their coverage); each must paint what a plain fill or
// stroke by Qt paints.
#include "kit/ui/Graphics.hpp"
#include "support/ImageDifference.hpp"

#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace kit;
using testing_support::largestDifference;

namespace {

const Rect field{0, 0, 160, 140};

// The same outline with a second, far-off subpath: drawn on a canvas larger
// than any quick route takes, Qt fills or strokes it as it comes.
Path withFarCorner(Path path)
{
    path.addRect({900, 900, 1, 1});
    return path;
}

struct FillCase {
    const char* name;
    Path path;
    Paint paint;
    Transform transform;
    double opacity;
    double tolerance; // rounding of a second blend
};

const Size quickCanvas{200, 200};
const Size plainCanvas{600, 600}; // 1,440,000 device pixels: past every quick route

// Draws over a translucent ground with the case's transform and opacity.
template <class Case, class Draw>
std::shared_ptr<Image> drawOverGround(Size canvasSize, const Case& c, Draw&& draw)
{
    return Graphics::drawImage(canvasSize, 2, [&](Canvas& canvas) {
        const Rect whole{0, 0, canvasSize.width, canvasSize.height};
        canvas.fill(Path::rect(whole), Color::rgb(0.2, 0.3, 0.5, 0.8), whole);
        canvas.save();
        canvas.concat(c.transform);
        canvas.multiplyAlpha(c.opacity);
        draw(canvas);
        canvas.restore();
    });
}

// Threads of Qt's shared pool alive in this process: Qt's raster engine hands span filling to them.
int pooledThreads()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        count += name == "Thread (pooled)";
    }
    return count;
}

} // namespace

// Waking Qt's worker threads and waiting for them costs more than blending a mid-sized drawing, and a
// small animation drawn several times a second (the tray's planet) would wake every core each time.
TEST(FillRoutes, MidSizedDrawingStaysOnTheCallingThread)
{
    // Waiting for the pool also ends its threads, so any that appear were started by the drawing. An
    // ended thread stays listed until it has wholly exited, a moment after the wait returns.
    QThreadPool::globalInstance()->waitForDone();
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pooledThreads() != 0 && std::chrono::steady_clock::now() < patience)
        std::this_thread::yield();
    ASSERT_EQ(pooledThreads(), 0);
    const auto picture = std::make_shared<Image>(90, 90, 1);
    std::fill(picture->data(), picture->data() + 90 * 90, 0xcc3366aau);
    const Rect between{10.3, 12.7, 150.4, 160.6}; // not on whole pixels at either scale
    const struct {
        const char* name;
        std::function<void(Canvas&)> draw;
    } cases[] = {
        {"an image scaled smoothly", [&](Canvas& canvas) { canvas.drawImage(*picture, between); }},
        {"an antialiased ellipse",
         [&](Canvas& canvas) {
             canvas.fill(Path::ellipse(between), Color::rgb(0.2, 0.6, 0.9, 0.7), between);
         }},
        {"a layer shadowed between pixels",
         [&](Canvas& canvas) {
             canvas.beginLayer({0, 0, 200, 200});
             canvas.fill(Path::ellipse(between), Color::rgb(0.9, 0.6, 0.2), between);
             LayerEffect effect;
             effect.shadow = Shadow{Color::rgb(0, 0, 0, 0.5), 2, 0.3, 0.7};
             canvas.endLayer(effect);
         }},
    };
    for (const auto& c : cases) {
        const auto drawn = Graphics::drawImage({200, 200}, 2, c.draw); // 400 x 400 device pixels
        ASSERT_TRUE(drawn);
        EXPECT_EQ(pooledThreads(), 0) << c.name;
    }
}

TEST(FillRoutes, QuickRoutesPaintWhatAPlainFillPaints)
{
    const Paint diagonal = Paint::linear({Color::rgb(0.9, 0.4, 0.1, 0.95), Color::rgb(0.1, 0.5, 0.9, 0.6)},
                                         UnitPoint::topLeading(), UnitPoint::bottomTrailing());
    const Paint vertical = Paint::linear({Color::rgb(0.9, 0.4, 0.1), Color::rgb(0.1, 0.5, 0.9)},
                                         UnitPoint::top(), UnitPoint::bottom());
    const Paint radial =
        Paint(RadialGradient{{{Color::white(0.9), 0}, {Color::black(0.2), 1}}, UnitPoint::center(), 0, 60});
    const FillCase cases[] = {
        {"rectangle on whole pixels, gradient", Path::rect({10, 10, 120, 100}), vertical, {}, 1, 0},
        {"rectangle on half points, translucent",
         Path::rect({10.5, 10.5, 120, 100}),
         Color::white(0.3),
         {},
         1,
         0},
        {"rectangle between pixels", Path::rect({10.3, 10.7, 120.2, 100}), diagonal, {}, 1, 0.01},
        {"rounded, gradient along rows",
         Path::roundedRect({12.3, 8.6, 130, 110}, 24, true),
         diagonal,
         {},
         1,
         0.01},
        {"rounded, radial, faded, moved", Path::roundedRect({5, 5, 90, 90}, 30, false), radial,
         Transform::translation(10.25, 3.5), 0.7, 0.012},
        {"rounded, translucent colour, tall",
         Path::roundedRect({20, 4, 80, 130}, 14, true),
         Color::white(0.055),
         {},
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect bounds = c.path.bounds();
        const auto quick =
            drawOverGround(quickCanvas, c, [&](Canvas& canvas) { canvas.fill(c.path, c.paint, bounds); });
        const auto plain = drawOverGround(
            plainCanvas, c, [&](Canvas& canvas) { canvas.fill(withFarCorner(c.path), c.paint, bounds); });
        EXPECT_LE(largestDifference(*quick, *plain, field), c.tolerance + 1e-9);
    }
}

TEST(StrokeRoutes, TranslucentStrokesThroughTheirCoveragePaintWhatQtStrokes)
{
    struct StrokeCase {
        const char* name;
        Path path;
        StrokeStyle style;
        Paint paint;
        Transform transform;
        double opacity;
    };
    StrokeStyle hairline;
    hairline.lineWidth = 0.8;
    StrokeStyle wide;
    wide.lineWidth = 6;
    wide.lineJoin = LineJoin::round;
    const StrokeCase cases[] = {
        {"capsule edge, translucent",
         Path::roundedRect({20.4, 30.4, 36.2, 18.2}, 9.1, false),
         hairline,
         Color::white(0.16),
         {},
         1},
        {"rounded, wide, translucent, moved", Path::roundedRect({12.3, 8.6, 120, 100}, 24, true), wide,
         Color::rgb(0.9, 0.5, 0.2, 0.6), Transform::translation(3.25, 1.5), 1},
        {"opaque colour faded",
         Path::roundedRect({30, 20, 90, 90}, 30, false),
         wide,
         Color::rgb(0.1, 0.8, 0.4),
         {},
         0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect bounds = c.path.bounds();
        const auto quick = drawOverGround(
            quickCanvas, c, [&](Canvas& canvas) { canvas.stroke(c.path, c.style, c.paint, bounds); });
        const auto plain = drawOverGround(plainCanvas, c, [&](Canvas& canvas) {
            canvas.stroke(withFarCorner(c.path), c.style, c.paint, bounds);
        });
        // A level or so of rounding: the colour is laid into the coverage, then blended.
        EXPECT_LE(largestDifference(*quick, *plain, field), 1.5 / 255);
    }
}
