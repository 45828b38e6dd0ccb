// A repaint inside a clipping shape skips the mask only where the shape
// covers the part for certain.
#include "kit/ui/Shape.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Whether every point of a fine grid over `r` (its far edges just within)
// lies inside `path`.
bool pathHolds(const Path& path, const Rect& r)
{
    constexpr int steps = 40;
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j)
            if (!path.contains({r.x + (r.width - 1e-6) * i / steps, r.y + (r.height - 1e-6) * j / steps}))
                return false;
    return true;
}

} // namespace

TEST(ShapeCovers, SaysSoOnlyWhereTheOutlineHoldsTheWholeRectangle)
{
    const Rect frame{10, 20, 200, 120};
    const Shape shapes[] = {Shape::rectangle(),
                            Shape::roundedRectangle(16, CornerStyle::continuous),
                            Shape::roundedRectangle(16, CornerStyle::circular),
                            Shape::roundedRectangle(90, CornerStyle::continuous),
                            Shape::capsule(CornerStyle::continuous),
                            Shape::roundedRectangle(16, CornerStyle::continuous).inset(3)};
    int covered = 0;
    for (const Shape& shape : shapes) {
        const Path outline = shape.path(frame);
        // Rectangles all over the frame, near its corners and edges and inside.
        for (double x = frame.x - 4; x < frame.maxX(); x += 9)
            for (double y = frame.y - 4; y < frame.maxY(); y += 7)
                for (double side : {6.0, 30.0, 80.0}) {
                    const Rect r{x, y, side, side * 0.6};
                    if (!shape.covers(frame, r))
                        continue;
                    ++covered;
                    ASSERT_TRUE(pathHolds(outline, r))
                        << int(shape.kind()) << " " << x << "," << y << " " << side;
                }
    }
    EXPECT_GT(covered, 300); // it does say yes well inside
}

TEST(ShapeCovers, TheMiddleOfAPanelIsCoveredAndItsCornersAndOtherShapesAreNot)
{
    const Rect frame{0, 0, 300, 200};
    const Shape panel = Shape::roundedRectangle(20, CornerStyle::continuous);
    EXPECT_TRUE(panel.covers(frame, {100, 1, 50, 198})); // a band between the corners
    EXPECT_TRUE(panel.covers(frame, {1, 60, 298, 80}));
    EXPECT_FALSE(panel.covers(frame, {1, 1, 20, 20}));    // in a corner's curve
    EXPECT_FALSE(panel.covers(frame, {100, -1, 50, 20})); // past the edge
    EXPECT_FALSE(Shape::circle().covers(frame, {140, 90, 10, 10}));
    EXPECT_FALSE(Shape::ellipse().covers(frame, {140, 90, 10, 10}));
}
