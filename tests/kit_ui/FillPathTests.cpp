// The canvas takes quicker routes for some fills and strokes (rectangles on
// whole pixels, gradients across rows, mid-sized blended fills, translucent
// colours through their coverage); each must paint what a plain fill or
// stroke by Qt paints.
#include "kit/ui/Graphics.hpp"
#include "support/ImageDifference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

} // namespace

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
