// Shapes drawn alike again come from kept pictures: the pictures must paint
// what drawing the shape paints, and the cache must stay bounded.
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/qt/QtShapeCache.hpp"
#include "support/ImageDifference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kit;
using testing_support::largestDifference;

namespace {

// A second subpath far off makes the drawing too large to keep, so Qt draws it.
Path tooLargeToKeep(Path path)
{
    path.addRect({900, 900, 1, 1});
    return path;
}

struct ShapeCase {
    const char* name;
    Path path;
    std::optional<StrokeStyle> stroke;
    Paint paint;
    Transform transform;
    double opacity;
    double tolerance; // a second blend's rounding
};

// Four copies a whole number of pixels apart: the second is kept, the third
// and fourth come from the picture. Half of the window lies under a clip.
std::shared_ptr<Image> fourCopies(const ShapeCase& c, bool keepable)
{
    return Graphics::drawImage({320, 120}, 2, [&](Canvas& canvas) {
        canvas.fill(Path::rect({0, 0, 320, 120}), Color::rgb(0.2, 0.3, 0.5, 0.8), {0, 0, 320, 120});
        canvas.clipRect({0, 0, 320, 70});
        const Path path = keepable ? c.path : tooLargeToKeep(c.path);
        for (int i = 0; i < 4; ++i) {
            canvas.save();
            canvas.concat(c.transform.then(Transform::translation(75 * i, 0)));
            canvas.multiplyAlpha(c.opacity);
            if (c.stroke)
                canvas.stroke(path, *c.stroke, c.paint, c.path.bounds());
            else
                canvas.fill(path, c.paint, c.path.bounds());
            canvas.restore();
        }
    });
}

} // namespace

TEST(ShapeCache, KeptPicturesPaintWhatDrawingTheShapePaints)
{
    StrokeStyle rim;
    rim.lineWidth = 0.8;
    StrokeStyle wide;
    wide.lineWidth = 5;
    wide.lineJoin = LineJoin::round;
    const Paint vertical =
        Paint::linear({Color::white(0.42), Color::white(0.05)}, UnitPoint::top(), UnitPoint::bottom());
    const Paint diagonal = Paint::linear({Color::rgb(0.9, 0.4, 0.1, 0.95), Color::rgb(0.1, 0.5, 0.9, 0.6)},
                                         UnitPoint::topLeading(), UnitPoint::bottomTrailing());
    const ShapeCase cases[] = {
        {"translucent colour",
         Path::roundedRect({4, 6, 60, 50}, 14, true),
         std::nullopt,
         Color::white(0.055),
         {},
         1,
         1.5 / 255},
        {"diagonal gradient, between pixels", Path::roundedRect({4.3, 6.7, 44, 44}, 13, true), std::nullopt,
         diagonal, Transform::translation(0.25, 0.5), 1, 0.012},
        {"gradient rim",
         Path::roundedRect({10.4, 10.4, 43.2, 43.2}, 13, true),
         rim,
         vertical,
         {},
         1,
         1.5 / 255},
        {"opaque stroke, faded",
         Path::roundedRect({8, 8, 50, 40}, 10, false),
         wide,
         Color::rgb(0.1, 0.8, 0.4),
         {},
         0.6,
         1.5 / 255},
        {"turned", Path::roundedRect({-20, -15, 40, 30}, 8, false), std::nullopt,
         Color::rgb(0.9, 0.2, 0.3, 0.7), Transform::rotation(0.4).then(Transform::translation(35, 40)), 1,
         1.5 / 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(largestDifference(*fourCopies(c, true), *fourCopies(c, false)), c.tolerance);
    }
}

namespace {

qt::QtShapeCache::Shape shapeAt(const Path& path, const Paint& paint, const Rect& bounds, double fraction)
{
    return {path,    FillRule::nonZero,
            nullptr, paint,
            bounds,  qt::QtShapeCache::placementOf(QTransform::fromTranslate(10 + fraction, 20))};
}

} // namespace

TEST(ShapeCache, KeepsAShapeSeenTwiceAndFindsItOnlyWhereItLandsAlike)
{
    qt::QtShapeCache cache;
    const Path path = Path::roundedRect({0, 0, 30, 20}, 6, true);
    const Rect bounds = path.bounds();
    const Paint paint = Color::white(0.3);
    const auto shape = shapeAt(path, paint, bounds, 0.5);
    EXPECT_FALSE(cache.find(shape).image);
    EXPECT_FALSE(cache.seenBefore(shape)); // a moving shape never gets further
    EXPECT_TRUE(cache.seenBefore(shape));
    QImage picture(64, 44, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    cache.keep(shape, picture, {-1, -1});
    const auto found = cache.find(shape);
    ASSERT_TRUE(found.image);
    EXPECT_EQ(found.offset, QPoint(-1, -1));
    EXPECT_EQ(found.image->pixel(3, 3), QColor(Qt::red).rgba());
    // Another fraction of a pixel, another paint or another outline: not this picture.
    EXPECT_FALSE(cache.find(shapeAt(path, paint, bounds, 0.25)).image);
    const Paint other = Color::white(0.31);
    EXPECT_FALSE(cache.find(shapeAt(path, other, bounds, 0.5)).image);
    const Path wider = Path::roundedRect({0, 0, 31, 20}, 6, true);
    EXPECT_FALSE(cache.find(shapeAt(wider, paint, wider.bounds(), 0.5)).image);
    // Whole pixels of translation only move the picture.
    EXPECT_EQ(qt::QtShapeCache::placementOf(QTransform::fromTranslate(110.5, 7)),
              qt::QtShapeCache::placementOf(QTransform::fromTranslate(10.5, 3)));
}

TEST(ShapeCache, StaysWithinItsBudgetDroppingWhatWasDrawnLeastRecently)
{
    qt::QtShapeCache cache;
    const Paint paint = Color::black();
    std::vector<Path> paths;
    std::vector<Rect> bounds; // a Shape refers to its bounds: they must outlive it
    for (int i = 0; i < 200; ++i) {
        paths.push_back(Path::rect({0, 0, double(i + 1), 10}));
        bounds.push_back(paths.back().bounds());
    }
    const auto shape = [&](int i) {
        return shapeAt(paths[std::size_t(i)], paint, bounds[std::size_t(i)], 0);
    };
    const QImage picture(256, 256, QImage::Format_ARGB32_Premultiplied); // 256 KiB
    for (int i = 0; i < 200; ++i) {
        cache.keep(shape(i), picture, {});
        if (i >= 1)
            cache.find(shape(0)); // drawn every frame: stays
        EXPECT_LE(cache.bytes(), qt::QtShapeCache::byteBudget);
    }
    EXPECT_TRUE(cache.find(shape(0)).image);
    EXPECT_TRUE(cache.find(shape(199)).image);
    EXPECT_FALSE(cache.find(shape(1)).image);
    EXPECT_LT(cache.size(), 200u);
}

// Thousands of shapes of a few pixels, each kept once (a moving part back where it was drawn before): the
// memory the cache holds stays within its budget, each shape's description and bookkeeping counted with its
// pixels, and it still keeps the most recent.
TEST(ShapeCache, ManyTinyShapesHoldNoMoreMemoryThanTheBudget)
{
    if (!MemoryArenas::inPlay()) {
        GTEST_SKIP() << "the sanitizer's allocator keeps no count the C library's would";
    }
    constexpr std::size_t budget = 1u << 20;
    const Paint paint = Color::white(0.5);
    const std::size_t before = MemoryArenas::bytesInUse();
    qt::QtShapeCache cache(budget);
    constexpr int shapes = 20000;
    for (int i = 0; i < shapes; ++i) {
        const Path path = Path::ellipse({0.01 * i, 0, 2.5, 2.5});
        const Rect bounds = path.bounds();
        QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        cache.keep(shapeAt(path, paint, bounds, 0), std::move(picture), {});
    }
    const double heldMB = (double(MemoryArenas::bytesInUse()) - double(before)) / (1 << 20);
    EXPECT_LT(heldMB, 1.5) << cache.size() << " shapes kept, " << cache.bytes() << " bytes counted";
    EXPECT_LE(cache.bytes(), budget);
    EXPECT_GT(cache.size(), 100u);
    const Path last = Path::ellipse({0.01 * (shapes - 1), 0, 2.5, 2.5});
    const Rect lastBounds = last.bounds();
    EXPECT_TRUE(cache.find(shapeAt(last, paint, lastBounds, 0)).image);
}
