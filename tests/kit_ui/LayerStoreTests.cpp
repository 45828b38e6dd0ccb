// The canvas paints layers and translucent fills into offscreen pixels kept in its pool. Fresh memory
// is zeroed page by page as it is first touched, which is what made the first paints after a start or
// a resize slow: a paint of a layered panel must find the stores the last paint made whenever they hold
// it, and paint through them exactly what fresh pixels would show.
#include "kit/ui/qt/QtCanvas.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include "helpers/ResidentPages.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A panel as the interface draws one at `width` × `height` device pixels: a faded group with a soft
// shadow, a translucent fill (painted through a coverage picture) and a masked group inside it.
void drawPanel(Canvas& canvas, double width, double height)
{
    // Off the pixel grid at every size, so each size takes the same ways of drawing.
    const Rect panel{10.5, 10.5, width - 21, height - 21};
    canvas.beginLayer(panel);
    canvas.fill(Path::roundedRect(panel, 14, true), Color::rgb(0.95, 0.93, 0.9), panel, FillRule::nonZero);
    const Rect band{panel.x + 8, panel.y + 8, panel.width - 16, panel.height / 3};
    canvas.fill(Path::roundedRect(band, 6, false), Color::rgb(0.2, 0.4, 0.8, 0.6), band, FillRule::nonZero);
    const Rect badge{panel.x + 12, panel.y + panel.height / 2, panel.height / 3, panel.height / 3};
    canvas.beginLayer(badge);
    canvas.fill(Path::rect(badge),
                Paint::linear({Color::rgb(0.9, 0.3, 0.1), Color::rgb(0.1, 0.6, 0.3)}, UnitPoint::leading(),
                              UnitPoint::trailing()),
                badge, FillRule::nonZero);
    LayerEffect round;
    round.mask = Path::ellipse(badge);
    canvas.endLayer(round);
    LayerEffect lifted;
    lifted.opacity = 0.9;
    lifted.shadow = Shadow{Color::black(0.5), 12, 0, 4};
    canvas.endLayer(lifted);
}

QImage paint(qt::QtCanvas::Pool& pool, QSize size)
{
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        qt::QtCanvas canvas(painter, &pool);
        drawPanel(canvas, size.width(), size.height());
    }
    painter.end();
    return target;
}

struct Repaint {
    const char* name;
    QSize first, second;
    bool reuses; // whether every store the second paint needs is already in the pool
    friend void PrintTo(const Repaint& r, std::ostream* out) { *out << r.name; }
};

} // namespace

class LayerStores : public testing::TestWithParam<Repaint> {
  protected:
    static void SetUpTestSuite() { qt::ensureGuiApplication(); }
};

TEST_P(LayerStores, ARepaintThatFitsTheKeptStoresMakesNoNewOneAndPaintsWhatFreshPixelsWould)
{
    const Repaint& c = GetParam();
    qt::QtCanvas::Pool pool;
    // Twice, as a window paints frame after frame: pictures of shapes seen before are kept from the
    // second paint on, and what they need is in the pool from then on.
    paint(pool, c.first);
    paint(pool, c.first);
    const std::size_t made = pool.images.size();
    ASSERT_GE(made, 2u) << "the panel and what it holds inside take pixels of their own";
    const QImage again = paint(pool, c.second);
    if (c.reuses)
        EXPECT_EQ(pool.images.size(), made) << "stores made anew for the second paint";
    else
        EXPECT_GT(pool.images.size(), made) << "a larger paint cannot fit the stores it has";
    EXPECT_LE(pool.images.size(), 2 * made);

    qt::QtCanvas::Pool fresh;
    const QImage expected = paint(fresh, c.second);
    ASSERT_EQ(again.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x)
            differing += again.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0) << "pixels painted through kept stores differ from fresh ones";
    // What the panel shows: its shadow darkens the white below it, its band is blue.
    EXPECT_LT(qRed(again.pixel(c.second.width() / 2, c.second.height() - 8)), 250);
    const QRgb band = again.pixel(c.second.width() / 2, 26);
    EXPECT_GT(qBlue(band), qRed(band) + 40);
}

INSTANTIATE_TEST_SUITE_P(Repaints, LayerStores,
                         testing::Values(Repaint{"theSameSizeAgain", {320, 200}, {320, 200}, true},
                                         Repaint{"aWindowMadeSmaller", {320, 200}, {288, 172}, true},
                                         Repaint{"narrowerOnly", {320, 200}, {250, 200}, true},
                                         Repaint{"larger", {320, 200}, {360, 230}, false}),
                         [](const testing::TestParamInfo<Repaint>& info) {
                             return std::string(info.param.name);
                         });

// A store made for a layer is clear memory from the system, so its first lending writes nothing to it: the
// pages a layer leaves undrawn are never touched. (A window's first paint used to write every page of each
// new layer just to clear it, a third of the start's longest stall.) A layer larger than anything the C
// library serves from its heap shows it; what the layer then shows is its drawing and nothing else.
TEST(LayerStores, ANewStoreIsLentWithoutWritingItsPixels)
{
    qt::ensureGuiApplication();
    const QSize size(4096, 2304);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    qt::QtCanvas::Pool pool;
    {
        qt::QtCanvas canvas(painter, &pool);
        const Rect whole{0, 0, double(size.width()), double(size.height())};
        canvas.beginLayer(whole);
        ASSERT_EQ(pool.images.size(), 1u);
        const QImage& store = *pool.images.back();
        const double share = sorelle_test::residentShare(store.constBits(), std::size_t(store.sizeInBytes()));
        ASSERT_GE(share, 0) << "the system cannot say which pages are in memory";
        EXPECT_LT(share, 0.1) << "the new layer was written before anything was drawn into it: "
                              << share * 100 << " % of its pages are in memory";
        const Rect drawn{100, 100, 200, 100};
        canvas.fill(Path::rect(drawn), Color::rgb(0.2, 0.4, 0.8), drawn, FillRule::nonZero);
        LayerEffect half;
        half.opacity = 0.5;
        canvas.endLayer(half);
    }
    painter.end();
    const QRgb inside = target.pixel(150, 150);
    EXPECT_GT(qBlue(inside), qRed(inside) + 40) << "the layer's fill at half strength over white";
    EXPECT_LT(qRed(inside), 200);
    for (const QPoint p : {QPoint(2000, 1000), QPoint(4000, 2200), QPoint(50, 50)})
        EXPECT_EQ(target.pixel(p), qRgb(255, 255, 255))
            << "undrawn parts of the layer stay clear at " << p.x() << "," << p.y();
}
