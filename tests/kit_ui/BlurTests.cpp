// A view's blur: its radius is the Gaussian's standard deviation in points at any scale, a region of the
// window repainted alone looks as it does in the whole drawing, and a change inside a blurred view
// repaints as far around it as the blur spreads it.
#include "kit/ui/Component.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/qt/QtCanvas.hpp"
#include "kit_ui/RepaintedWindow.hpp"
#include "support/ImageDifference.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using testing_support::largestDifference;

namespace {

const Color blurGround = Color::black();

struct BlurWindow : kit_test::RepaintedWindow {
    explicit BlurWindow(std::function<View()> root, Size size = {400, 240})
        : RepaintedWindow(std::move(root), size, blurGround)
    {
    }
};

// A white bar 200 × 120 points at (100, 60), blurred.
View blurredBar(double radius)
{
    return ZStack({Shape::rectangle().fill(Color::white()).frame(200, 120).blur(radius)}).frame(400, 240);
}

} // namespace

// Across the bar's left edge the white falls off as the normal distribution of the radius: at d points
// from the edge (outward) the level is 255 · Φ(−d / radius). Small, middling and wide radii take three
// ways through the blur (pixel by pixel, on 2 × 2 and on 4 × 4 blocks).
TEST(Blur, AnEdgeFallsOffAsAGaussianWhoseDeviationIsTheRadius)
{
    for (const double radius : {2.0, 6.0, 16.0}) {
        SCOPED_TRACE(radius);
        BlurWindow w([radius] { return blurredBar(radius); });
        w.host.update();
        const auto image = Graphics::render(w.host, 2, blurGround);
        double worst = 0;
        for (double x = 100 - 3 * radius; x <= 100 + 3 * radius; x += 0.5) {
            const double d = 100 - (x + 0.25); // the pixel's centre
            const double expected = 255 * 0.5 * std::erfc(d / (radius * std::sqrt(2.0)));
            worst = std::max(worst, std::abs(image->pixelAt(x, 120).red * 255 - expected));
        }
        EXPECT_LE(worst, 3) << "levels off the Gaussian";
        // Nothing is cut off: past the blur's reach the ground is untouched, and the middle is white.
        EXPECT_LT(image->pixelAt(100 - blurReach(radius), 120).red, 1.5 / 255);
        EXPECT_GT(image->pixelAt(200, 120).red, 0.97);
    }
}

// Both when the region is blurred on its own and when the blur kept from the whole window's paint stands
// in for it.
TEST(Blur, ARegionRepaintedAloneLooksAsInTheWholeWindow)
{
    for (const double radius : {3.0, 16.0}) {
        SCOPED_TRACE(radius);
        const auto whole = [radius] {
            BlurWindow w([radius] { return blurredBar(radius); });
            w.host.update();
            return Graphics::render(w.host, 2, blurGround);
        }();
        BlurWindow painted([radius] { return blurredBar(radius); });
        painted.repaint(); // the first damage is the whole window
        // Odd places across the edges, the corner and the middle.
        for (const Rect& part : {Rect{71, 33, 57, 41}, Rect{93, 150, 23, 61}, Rect{180, 100, 45, 37}}) {
            BlurWindow fresh([radius] { return blurredBar(radius); });
            fresh.host.damage();
            for (BlurWindow* w : {&fresh, &painted}) {
                w->host.drawRegion(w->surface->beginRegion(part, blurGround), part);
                w->surface->end();
                EXPECT_LE(largestDifference(w->surface->image(), *whole, part), 1.5 / 255)
                    << (w == &fresh ? "alone " : "kept ") << part.x << ", " << part.y;
            }
        }
    }
}

TEST(Blur, AChangeInsideABlurredViewRepaintsAsFarAsTheBlurReaches)
{
    auto lit = std::make_shared<bool>(false);
    BlurWindow w([lit] {
        return ZStack({Shape::rectangle().fill(Color::white(*lit ? 1.0 : 0.2)).frame(20, 20).blur(6)})
            .frame(400, 240);
    });
    w.repaint();
    *lit = true;
    w.host.invalidate();
    const auto damage = w.repaint();
    Rect damaged;
    for (const Rect& r : damage)
        damaged = damaged.isEmpty() ? r : damaged.united(r);
    const Rect square{190, 110, 20, 20};
    const Rect reach = square.insetBy(-blurReach(6), -blurReach(6));
    EXPECT_EQ(damaged.intersected(reach), reach) << "the blurred square's whole spread is repainted";
    EXPECT_LT(largestDifference(w.surface->image(), *Graphics::render(w.host, 2, blurGround)), 1.5 / 255);
}

// A blur is the costliest thing a frame draws, so a window keeps each steady one: painted again with
// nothing changed, a blurred view's blur is taken from the last paint; a change inside it is blurred
// afresh.
TEST(Blur, ASteadyBlurIsMadeOnceAndAChangedOneAfresh)
{
    auto shade = std::make_shared<double>(0.5);
    ViewHost host(
        [shade] {
            return ZStack({Shape::rectangle().fill(Color::white(*shade)).frame(120, 60).blur(8)})
                .frame(300, 200);
        },
        Graphics::textEngine(), [] { return 0.0; });
    host.setSize({300, 200});
    qt::QtCanvas::Pool pool;
    const auto paint = [&] {
        host.update();
        QImage target(600, 400, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter painter(&target);
        painter.scale(2, 2);
        {
            qt::QtCanvas canvas(painter, &pool);
            host.draw(canvas);
        }
        painter.end();
        return target;
    };
    const QImage first = paint();
    EXPECT_EQ(pool.blurs.reuses(), 0u);
    EXPECT_EQ(paint(), first);
    EXPECT_EQ(pool.blurs.reuses(), 1u) << "the steady blur is made again";
    *shade = 0.9;
    host.invalidate();
    const QImage brighter = paint();
    EXPECT_EQ(pool.blurs.reuses(), 1u) << "a changed drawing shows a stale blur";
    EXPECT_GT(qRed(brighter.pixel(300, 200)), qRed(first.pixel(300, 200)) + 60);
}
