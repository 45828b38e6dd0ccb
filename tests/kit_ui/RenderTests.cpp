#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Symbols.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include "kit_ui/LitPixels.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::litPixels;

namespace {

bool near(Color a, Color b, double tol = 0.02)
{
    return std::abs(a.red - b.red) <= tol && std::abs(a.green - b.green) <= tol &&
           std::abs(a.blue - b.blue) <= tol && std::abs(a.alpha - b.alpha) <= tol;
}

} // namespace

TEST(Rendering, FillsGradientsClipsAndInsideStrokes)
{
    const Color red = Color::rgb(1, 0, 0);
    auto img =
        Graphics::renderView(HStack({Shape::rectangle().fill(red).frame(20, 20),
                                     Shape::rectangle()
                                         .fill(Paint::linear({Color::rgb(0, 0, 0), Color::rgb(1, 1, 1)},
                                                             UnitPoint::leading(), UnitPoint::trailing()))
                                         .frame(100, 20),
                                     Shape::rectangle().fill(red).frame(40, 40).clipShape(
                                         Shape::roundedRectangle(20, CornerStyle::continuous)),
                                     Shape::rectangle().strokeBorder(Color::white(), 4).frame(40, 40)},
                                    0),
                             {200, 40}, 2);
    EXPECT_TRUE(near(img->pixelAt(10, 20), red));
    EXPECT_LT(img->pixelAt(30, 20).red, 0.2);                 // gradient starts dark
    EXPECT_GT(img->pixelAt(110, 20).red, 0.8);                // and ends light
    EXPECT_EQ(img->pixelAt(121, 1).alpha, 0);                 // the clipped corner is empty
    EXPECT_TRUE(near(img->pixelAt(140, 20), red));            // the clipped centre is not
    EXPECT_TRUE(near(img->pixelAt(161, 20), Color::white())); // the inside stroke starts at the edge
    EXPECT_EQ(img->pixelAt(170, 20).alpha, 0);
}

TEST(Rendering, ShadowsFallBelowAndOpacityFadesAGroup)
{
    auto img = Graphics::renderView(
        ZStack({Shape::rectangle().fill(Color::white()).frame(40, 40).shadow(Color::black(1), 4, 0, 20)}),
        {100, 120}, 1, Color::white());
    EXPECT_LT(img->pixelAt(50, 82).red, 0.9);  // shadow under the box
    EXPECT_GT(img->pixelAt(50, 20).red, 0.99); // nothing above it

    auto faded = Graphics::renderView(ZStack({Shape::rectangle().fill(Color::black()),
                                              Shape::rectangle().fill(Color::black()).frame(10, 10)})
                                          .frame(20, 20)
                                          .opacity(0.5),
                                      {20, 20}, 1, Color::white());
    // Two overlapping drawings fade as one: the overlap is no darker.
    EXPECT_NEAR(faded->pixelAt(10, 10).red, faded->pixelAt(2, 2).red, 0.01);
    EXPECT_NEAR(faded->pixelAt(2, 2).red, 0.5, 0.02);
}

// A cut run ends at the end of a word, not inside one ("and send t…"), while that keeps most of its last
// line; a word longer than the line, and Chinese, which has no word ends to keep, are cut where they fill it.
TEST(Rendering, AnEllipsisEndsAWholeWordWhereTheLineHasRoomForIt)
{
    auto engine = Graphics::textEngine();
    TextStyle style;
    style.font = Font::system(13);
    style.lineLimit = 2;
    const std::string title =
        "Tidy the charts in part three of the quarterly report and send them to the reviewers";
    const std::string ellipsis = "\u2026";
    for (const double width : {150.0, 170.0, 190.0, 210.0, 240.0}) {
        SCOPED_TRACE(width);
        auto cut = engine->layout(title, style, width, std::nullopt);
        ASSERT_TRUE(cut->truncated);
        const std::string& shown = cut->shownText;
        ASSERT_TRUE(shown.size() > ellipsis.size() && shown.ends_with(ellipsis)) << shown;
        const std::size_t kept = shown.size() - ellipsis.size();
        ASSERT_EQ(title.substr(0, kept), shown.substr(0, kept)) << shown;
        EXPECT_TRUE(kept == title.size() || title[kept] == ' ' || title[kept - 1] == ' ')
            << "\"" << shown << "\" ends inside a word";
        EXPECT_EQ(cut->lineCount, 2) << shown;
    }
    TextStyle oneLine = style;
    oneLine.lineLimit = 1;
    const auto longWord = engine->layout("Supercalifragilisticexpialidocious", oneLine, 80, std::nullopt);
    EXPECT_TRUE(longWord->truncated);
    EXPECT_GT(longWord->shownText.size(), std::string("Super").size() + ellipsis.size())
        << longWord->shownText;
    const auto chinese = engine->layout("整理季度报告里第三部分的数据图表", oneLine, 80, std::nullopt);
    EXPECT_TRUE(chinese->truncated);
    EXPECT_TRUE(chinese->shownText.ends_with(ellipsis)) << chinese->shownText;
}

// A view lays its text out at the width the text reported for the room it was offered: laid out again at
// that width, a block keeps its lines and a cut run keeps every word it showed. A line ending in a letter
// drawn past its advance ("of") was reported narrower than the line breaking needs, and the card's title
// drawn at that width lost a word ("…of the quarterly…" where "…quarterly report…" fitted).
TEST(Rendering, TextLaidOutAgainAtItsOwnWidthKeepsItsWords)
{
    auto engine = Graphics::textEngine();
    const std::string titles[] = {
        "Finish the first part of the quarterly report and send the charts to the team",
        "Tidy the charts in part three of the quarterly report and send them to the reviewers",
        "写完季度报告的第一部分，并把图表整理好发给团队",
    };
    const Font fonts[] = {Font::system(13, FontWeight::medium), Font::system(11), Font::system(18)};
    int faults = 0;
    for (const Font& font : fonts) {
        for (const int limit : {2, 1, 3}) {
            TextStyle style;
            style.font = font;
            style.lineLimit = limit;
            for (const std::string& title : titles) {
                for (double width = 60; width <= 420 && faults < 5; width += 1) {
                    const auto offered = engine->layout(title, style, width, std::nullopt);
                    const auto again = engine->layout(title, style, offered->size.width, std::nullopt);
                    const bool same = again->shownText == offered->shownText &&
                                      again->lineCount == offered->lineCount &&
                                      again->size.height == offered->size.height;
                    if (!same) {
                        ++faults;
                        ADD_FAILURE() << font.size << " pt, " << limit << " lines, offered " << width
                                      << ", reported " << offered->size.width << ": \"" << offered->shownText
                                      << "\" (" << offered->lineCount << " lines) laid out again shows \""
                                      << again->shownText << "\" (" << again->lineCount << " lines)";
                    }
                }
            }
        }
    }
}

TEST(Rendering, ChineseTextShapesWithACjkFont)
{
    auto engine = Graphics::textEngine();
    TextStyle style;
    style.font = Font::system(20);
    auto l = engine->layout("此刻，只做这一件", style, std::nullopt, std::nullopt);
    EXPECT_GT(l->size.width, 150);
    EXPECT_LT(l->size.height, 40);
    auto wrapped = engine->layout("此刻，只做这一件", style, 70, std::nullopt);
    EXPECT_GE(wrapped->lineCount, 3);
    TextStyle limited = style;
    limited.lineLimit = 1;
    auto cut = engine->layout("此刻，只做这一件", limited, 70, std::nullopt);
    EXPECT_TRUE(cut->truncated);
    EXPECT_EQ(cut->lineCount, 1);
    limited.minimumScaleFactor = 0.2;
    auto shrunk = engine->layout("此刻只做这一件", limited, 70, std::nullopt);
    EXPECT_FALSE(shrunk->truncated);
    EXPECT_LT(shrunk->appliedScale, 0.6);

    auto img = Graphics::renderView(Text("海").font(Font::system(40)).foregroundColor(Color::black()),
                                    {60, 60}, 1, Color::white());
    EXPECT_GT(litPixels(*img, {0, 0, 60, 60}), 0);
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            dark += img->pixel(x, y).red < 0.5;
    EXPECT_GT(dark, 60);
    EXPECT_TRUE(Graphics::hasFontFamily("Noto Sans CJK SC"));
    EXPECT_TRUE(Graphics::hasFontFamily("Noto Serif CJK SC"));
}

TEST(Rendering, RadialAndAngularGradientsAndDashes)
{
    RadialGradient radial{{{Color::white(), 0}, {Color::black(), 1}}, UnitPoint::center(), 0, 50};
    AngularGradient conic{{{Color::rgb(1, 0, 0), 0}, {Color::rgb(0, 0, 1), 1}}, UnitPoint::center(), 0};
    StrokeStyle dashed;
    dashed.lineWidth = 4;
    dashed.dash = {10, 10};
    auto img = Graphics::renderView(HStack({Shape::rectangle().fill(radial).frame(100, 100),
                                            Shape::rectangle().fill(conic).frame(100, 100),
                                            Shape::custom([](const Rect& r) {
                                                Path p;
                                                p.moveTo({r.x, r.midY()});
                                                p.lineTo({r.maxX(), r.midY()});
                                                return p;
                                            })
                                                .stroke(Color::white(), dashed)
                                                .frame(100, 100)},
                                           0),
                                    {300, 100}, 1);
    EXPECT_GT(img->pixelAt(50, 50).red, 0.9); // white in the middle
    EXPECT_LT(img->pixelAt(50, 2).red, 0.2);  // dark at the radius
    // Clockwise from the positive x axis: just below the axis is near the start (red),
    // just above it near the end (blue).
    EXPECT_GT(img->pixelAt(190, 53).red, 0.8);
    EXPECT_GT(img->pixelAt(190, 47).blue, 0.8);
    EXPECT_GT(img->pixelAt(205, 50).alpha, 0.9); // a dash
    EXPECT_LT(img->pixelAt(215, 50).alpha, 0.1); // a gap
}

TEST(Rendering, MonospacedDigitsTakeEqualRoom)
{
    auto engine = Graphics::textEngine();
    TextStyle style;
    style.font = Font::system(20).withMonospacedDigits();
    EXPECT_DOUBLE_EQ(engine->layout("11:11", style, std::nullopt, std::nullopt)->size.width,
                     engine->layout("00:00", style, std::nullopt, std::nullopt)->size.width);
}

// A surface keeps blurred shadows from frame to frame; a layer of the same
// size whose shape changed must get its own shadow, never the cached one.
TEST(Rendering, ACachedShadowFollowsAChangedShapeOfTheSameSize)
{
    bool round = false;
    ViewHost host(
        [&] {
            const Shape shape = round ? Shape::circle() : Shape::rectangle();
            return shape.fill(Color::white())
                .frame(60, 60)
                .shadow(Color::black(0.8), 10, 0, 0)
                .frame(120, 120);
        },
        Graphics::textEngine());
    host.setSize({120, 120});
    auto reused = Graphics::makeSurface({120, 120}, 2);
    host.draw(reused->begin(Color::clear()));
    reused->end();
    const Color squareCorner = reused->image().pixelAt(28, 28);
    host.draw(reused->begin(Color::clear())); // a second, cached frame draws the same
    reused->end();
    EXPECT_TRUE(near(reused->image().pixelAt(28, 28), squareCorner, 0.005));

    round = true;
    host.invalidate();
    host.draw(reused->begin(Color::clear()));
    reused->end();
    auto fresh = Graphics::makeSurface({120, 120}, 2);
    host.draw(fresh->begin(Color::clear()));
    fresh->end();
    for (const Point p : {Point{28, 28}, Point{26, 60}, Point{60, 95}, Point{40, 40}})
        EXPECT_TRUE(near(reused->image().pixelAt(p.x, p.y), fresh->image().pixelAt(p.x, p.y), 0.005))
            << p.x << "," << p.y;
    EXPECT_FALSE(near(reused->image().pixelAt(28, 28), squareCorner, 0.05))
        << "the circle's shadow is not the square's";
}
