// A soft shadow is the costliest thing a frame draws, so a surface keeps each one blurred while what casts
// it stays the same. Each case paints a window twice with one pool, the second time one step later, and
// counts the blurs through the cache itself: what the shadow does not depend on (how far a card has faded
// in, another card of the same size beside it) must not blur it again, and a changed shape must.
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/qt/QtCanvas.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;

namespace {

constexpr Size windowSize{240, 160};

// A card as the interface draws one, `width` points wide: a fill of `shape` with a band inside (two
// drawings, so a fade of it goes through a layer of its own), lifted by a soft shadow.
View card(const Shape& shape, double width = 120)
{
    return ZStack({shape.fill(Color::rgb(0.95, 0.93, 0.9)),
                   Shape::rectangle().fill(Color::rgb(0.2, 0.4, 0.8)).frame(width / 2, 12)})
        .frame(width, 80)
        .shadow(Color::black(0.3), 12, 0, 4);
}

Shape rounded()
{
    return Shape::roundedRectangle(6, CornerStyle::continuous);
}

struct Scene {
    const char* name;
    std::function<View(int step)> window; // the window's content at paint 0 and paint 1
    std::size_t blurs;                    // after both paints
    std::size_t entries;                  // shadows the cache holds after both paints
    friend void PrintTo(const Scene& s, std::ostream* out) { *out << s.name; }
};

const Scene scenes[] = {
    {"aCardFadingIn", [](int step) { return card(rounded()).opacity(step == 0 ? 0.3 : 0.7); }, 1, 1},
    {"twoCardsOfOneSizeAndShapesOfTheirOwn",
     [](int) {
         return HStack({card(rounded(), 80), card(Shape::capsule(), 80)}, 30);
     },
     2, 2},
    {"aCardWhoseShapeChanged", [](int step) { return card(step == 0 ? rounded() : Shape::capsule()); }, 2, 1},
};

// Paints the host's whole window once with `pool`, as a window's paint does.
QImage paint(ViewHost& host, qt::QtCanvas::Pool& pool)
{
    QImage target(int(windowSize.width), int(windowSize.height), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        qt::QtCanvas canvas(painter, &pool);
        host.draw(canvas);
    }
    painter.end();
    return target;
}

// The red level of every pixel of a row, to compare pictures by.
std::vector<int> row(const QImage& image, int y)
{
    std::vector<int> reds;
    for (int x = 0; x < image.width(); ++x)
        reds.push_back(qRed(image.pixel(x, y)));
    return reds;
}

} // namespace

class ShadowReuse : public testing::TestWithParam<Scene> {
  protected:
    static void SetUpTestSuite() { qt::ensureGuiApplication(); }
};

TEST_P(ShadowReuse, BlursAShadowAgainOnlyWhenWhatCastsItChanged)
{
    const Scene& scene = GetParam();
    int step = 0;
    ViewHost host([&] { return scene.window(step).frame(windowSize.width, windowSize.height); },
                  Graphics::textEngine());
    host.setSize(windowSize);
    qt::QtCanvas::Pool pool;
    paint(host, pool);
    step = 1;
    host.invalidate();
    const QImage kept = paint(host, pool);
    EXPECT_EQ(pool.shadows.blurs(), scene.blurs);
    EXPECT_EQ(pool.shadows.size(), scene.entries);

    // What the kept shadows show is what fresh ones show: the shadow below each card darkens the white.
    qt::QtCanvas::Pool fresh;
    const QImage expected = paint(host, fresh);
    const int below = int(windowSize.height) / 2 + 40 + 6;
    EXPECT_EQ(row(kept, below), row(expected, below));
    EXPECT_LT(qRed(kept.pixel(int(windowSize.width) / 2 - 30, below)), 250) << "no shadow below the card";
}

INSTANTIATE_TEST_SUITE_P(Steps, ShadowReuse, testing::ValuesIn(scenes),
                         [](const testing::TestParamInfo<Scene>& info) {
                             return std::string(info.param.name);
                         });

// A window's pool lets go of its stores, shadows and blurs when asked between paints (the program asks once
// it is quiet after a large surface closed); the next paint makes what it needs again and shows the same.
class ShadowPool : public testing::Test {
  protected:
    static void SetUpTestSuite() { qt::ensureGuiApplication(); }
};

TEST_F(ShadowPool, LetGoBetweenPaintsItPaintsTheSamePictureAgain)
{
    ViewHost host([] { return card(rounded()).opacity(0.7).frame(windowSize.width, windowSize.height); },
                  Graphics::textEngine());
    host.setSize(windowSize);
    qt::QtCanvas::Pool pool;
    const QImage before = paint(host, pool);
    ASSERT_EQ(pool.shadows.size(), 1u);
    ASSERT_FALSE(pool.images.empty()) << "the faded card's layer borrowed no store";

    pool.release();
    EXPECT_EQ(pool.shadows.size(), 0u);
    EXPECT_TRUE(pool.images.empty());
    EXPECT_TRUE(pool.free.empty());
    EXPECT_TRUE(pool.clear.empty());

    host.invalidate();
    const QImage after = paint(host, pool);
    const int below = int(windowSize.height) / 2 + 40 + 6;
    EXPECT_EQ(row(after, below), row(before, below));
    EXPECT_EQ(row(after, int(windowSize.height) / 2), row(before, int(windowSize.height) / 2));
    EXPECT_EQ(pool.shadows.size(), 1u);
}

// Blurring a shadow works in two grids of the layer's size; a sheet's shadow makes them megabytes. They are
// the pool's like the shadow itself, so a pool let go keeps none of them for the rest of the day.
TEST_F(ShadowPool, LetGoItKeepsNoneOfTheWorkingMemoryALargeShadowWasBlurredIn)
{
    if (!MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    constexpr Size sheet{1200, 900};
    ViewHost host(
        [&] {
            return ZStack({Shape::rectangle().fill(Color::rgb(0.95, 0.93, 0.9))})
                .frame(sheet.width - 80, sheet.height - 80)
                .shadow(Color::black(0.3), 12, 0, 4)
                .frame(sheet.width, sheet.height);
        },
        Graphics::textEngine());
    host.setSize(sheet);
    QImage target(int(sheet.width), int(sheet.height), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const auto before = static_cast<std::ptrdiff_t>(MemoryArenas::bytesInUse());
    {
        qt::QtCanvas::Pool pool;
        {
            QPainter painter(&target);
            qt::QtCanvas canvas(painter, &pool);
            host.draw(canvas);
        }
        ASSERT_EQ(pool.shadows.blurs(), 1u) << "the sheet cast no shadow";
        pool.release();
    }
    const auto kept = static_cast<std::ptrdiff_t>(MemoryArenas::bytesInUse()) - before;
    // The two grids of a 1200 x 900 layer blurred a pixel at a time are over 8 MB.
    EXPECT_LT(kept, 2'000'000) << kept / 1e6
                               << " MB stayed after the pool that blurred the shadow was let go";
    EXPECT_LT(qRed(target.pixel(int(sheet.width) / 2, int(sheet.height) - 38)), 250)
        << "no shadow below the sheet";
}
