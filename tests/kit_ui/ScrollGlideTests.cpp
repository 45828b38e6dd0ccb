// A scroll view asked to bring a view to its top inside an animated change glides there over the
// animation, on the host's clock: it starts where it stood, passes the middle at the middle of an ease in
// and out, and rests at the view; asked without one it is there at once. A wheel turned on the way takes
// over from where the glide is.
#include "kit/ui/LazyStack.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kit;

namespace {

// Forty rows of 30 points (and 10 between).
View fortyRows()
{
    std::vector<View> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back(Text("row " + std::to_string(i)).frame(200, 30).id("r" + std::to_string(i)));
    return VStack(HAlign::leading, 10, rows);
}

// Sixty rows built only as they come near the sight, the first eight shorter than the rest, then the view
// "end" and a tail: as a glide down measures the rows, "end" moves.
View lazyRowsThenEndOf(std::size_t count)
{
    std::vector<View> tail;
    for (int i = 0; i < 10; ++i)
        tail.push_back(Text("tail " + std::to_string(i)).frame(200, 30));
    return VStack(HAlign::leading, 0,
                  {LazyVStack(count,
                              [](std::size_t i) {
                                  return Text("row " + std::to_string(i)).frame(200, i < 8 ? 20 : 70);
                              },
                              {.estimatedLength = 44}),
                   Text("end").frame(200, 30).id("end"), VStack(HAlign::leading, 0, tail)});
}

View lazyRowsThenEnd()
{
    return lazyRowsThenEndOf(60);
}

// The content in a 200-point-high scroll view, on a clock the test moves.
struct GlideStage {
    double now = 0;
    std::optional<ScrollViewProxy> proxy;
    std::function<View()> content;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>(), [this] { return now; }};

    explicit GlideStage(std::function<View()> made = fortyRows) : content(std::move(made))
    {
        host.setSize({300, 300});
        host.update();
    }
    View body()
    {
        return ScrollViewReader([this](ScrollViewProxy p) {
            proxy = p;
            return ScrollView(content()).frame(220, 200).accessibilityIdentifier("list");
        });
    }
    // How far below the scroll view's top the text stands at the time `at`.
    double belowTop(const std::string& text, double at)
    {
        now = at;
        host.update();
        const double top = host.find(ViewQuery::byIdentifier("list"))->frame.y;
        return host.find(ViewQuery::byText(text))->frame.y - top;
    }
    double rowBelowTop(double at) { return belowTop("row 20", at); }
    double endBelowTop(double at) { return belowTop("end", at); }
    // Where the rows in sight stand now, by row.
    std::map<int, double> rowsInSight()
    {
        const Rect list = host.find(ViewQuery::byIdentifier("list"))->frame;
        std::map<int, double> rows;
        for (int i = 0; i < 60; ++i) {
            const auto row = host.find(ViewQuery::byText("row " + std::to_string(i)));
            if (row && row->frame.maxY() > list.y && row->frame.y < list.maxY())
                rows[i] = row->frame.y;
        }
        return rows;
    }
};

constexpr double rowTwenty = 20 * 40; // where row 20 starts in the content

} // namespace

TEST(ScrollGlide, AnAnimatedScrollToGlidesWithTheEaseAndRestsAtTheView)
{
    GlideStage s;
    const double start = s.rowBelowTop(0);
    const double rest = start - rowTwenty; // the text's place inside its row
    ASSERT_TRUE(s.proxy->scrollTo("r20", UnitPoint::top(), Animation::easeInOut(0.35)));
    EXPECT_NEAR(s.rowBelowTop(0), start, 0.01) << "the glide starts where the view stood";
    const double early = s.rowBelowTop(0.05);
    const double middle = s.rowBelowTop(0.175);
    const double late = s.rowBelowTop(0.30);
    EXPECT_LT(early, start) << "already moving";
    EXPECT_LT(start - early, rowTwenty * 0.1) << "an ease in starts slowly: " << early;
    EXPECT_NEAR(middle, rest + rowTwenty / 2, 2) << "halfway at half the time";
    EXPECT_LT(late - rest, rowTwenty * 0.1) << "an ease out ends slowly: " << late;
    EXPECT_GT(late, rest);
    EXPECT_NEAR(s.rowBelowTop(0.35), rest, 0.01) << "at rest on the view";
    EXPECT_NEAR(s.rowBelowTop(2), rest, 0.01);
}

TEST(ScrollGlide, WithoutAnAnimationTheScrollIsThereAtOnce)
{
    GlideStage s;
    const double start = s.rowBelowTop(0);
    ASSERT_TRUE(s.proxy->scrollTo("r20", UnitPoint::top(), std::nullopt));
    EXPECT_NEAR(s.rowBelowTop(0), start - rowTwenty, 0.01);
    ASSERT_TRUE(s.proxy->scrollTo("r0", UnitPoint::top()));
    EXPECT_NEAR(s.rowBelowTop(0), start, 0.01);
}

TEST(ScrollGlide, AWheelTurnedOnTheWayTakesOverFromWhereTheGlideIs)
{
    GlideStage s;
    ASSERT_TRUE(s.proxy->scrollTo("r20", UnitPoint::top(), Animation::easeInOut(0.35)));
    const double middle = s.rowBelowTop(0.175);
    const Rect list = s.host.find(ViewQuery::byIdentifier("list"))->frame;
    s.host.scrolled(list.center(), 0, 40);
    EXPECT_NEAR(s.rowBelowTop(0.175), middle - 40, 0.5) << "from the glide's place, not its end";
    EXPECT_NEAR(s.rowBelowTop(1), middle - 40, 0.5) << "and the glide is over";
}

// The glide aims at the view, not at the offset it had when the glide began: rows measured on the way move
// the view, and the glide goes on toward where it is now, never backing up, and rests with it at the top.
TEST(ScrollGlide, AGlidePastRowsMeasuredOnTheWayFollowsTheViewAndRestsOnIt)
{
    GlideStage s(lazyRowsThenEnd);
    ASSERT_GT(s.endBelowTop(0), 1000);
    ASSERT_TRUE(s.proxy->scrollTo("end", UnitPoint::top(), Animation::easeInOut(0.35)));
    std::string seen;
    std::map<int, double> before = s.rowsInSight();
    int moving = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        seen += std::to_string(std::lround(s.endBelowTop(frame / 60.0))) + " ";
        const std::map<int, double> now = s.rowsInSight();
        bool moved = false;
        for (const auto& [row, y] : now) {
            if (before.count(row)) {
                EXPECT_LE(y, before[row] + 0.5) << "row " << row << " backs up at frame " << frame;
                moved = moved || y < before[row] - 0.5;
            }
        }
        moving += moved || (now.empty() != before.empty()) ||
                          (!now.empty() && now.begin()->first != before.begin()->first)
                      ? 1
                      : 0;
        before = now;
    }
    EXPECT_GE(moving, 10) << "a glide, not a jump: " << seen;
    // Where the same scroll without a glide puts the text (its place inside its 30-point row).
    GlideStage jump(lazyRowsThenEnd);
    ASSERT_TRUE(jump.proxy->scrollTo("end", UnitPoint::top()));
    const double rest = jump.endBelowTop(0);
    ASSERT_LT(rest, 15);
    EXPECT_NEAR(s.endBelowTop(0.35), rest, 0.01) << "at rest on the view: " << seen;
    EXPECT_NEAR(s.endBelowTop(2), rest, 0.01);
}

// On a busy machine frames come far apart: a glide may be drawn once on its way, or not at all before its
// time is over. However few its frames, it rests on the view it aims at.
TEST(ScrollGlide, AGlideDrawnInFewFramesStillRestsOnTheView)
{
    const auto content = [] { return lazyRowsThenEndOf(3000); };
    GlideStage jump(content);
    ASSERT_TRUE(jump.proxy->scrollTo("end", UnitPoint::top()));
    const double rest = jump.endBelowTop(0);
    const std::vector<std::vector<double>> cases{{}, {0.01}, {0.2}, {0.34}, {0.01, 0.34}, {0.1, 0.2, 0.3}};
    for (const std::vector<double>& frames : cases) {
        GlideStage s(content);
        ASSERT_GT(s.endBelowTop(0), 1000);
        ASSERT_TRUE(s.proxy->scrollTo("end", UnitPoint::top(), Animation::easeInOut(0.35)));
        std::string seen;
        for (const double at : frames)
            seen += std::to_string(std::lround(s.endBelowTop(at))) + " ";
        EXPECT_NEAR(s.endBelowTop(0.5), rest, 0.01) << "frames on the way: " << seen;
        EXPECT_NEAR(s.endBelowTop(3), rest, 0.01) << "frames on the way: " << seen;
    }
}

// A window records a frame (its time pinned) and paints it later. A layout made while the pinned time is
// still inside the glide must not count as the glide's last one, however late the clock is by then: the
// glide would stay where that frame put it until something else asked for a layout.
TEST(ScrollGlide, AFrameRecordedEarlyDoesNotEndTheGlideShort)
{
    const auto content = [] { return lazyRowsThenEndOf(3000); };
    GlideStage jump(content);
    ASSERT_TRUE(jump.proxy->scrollTo("end", UnitPoint::top()));
    const double rest = jump.endBelowTop(0);
    GlideStage s(content);
    const double start = s.endBelowTop(0);
    ASSERT_TRUE(s.proxy->scrollTo("end", UnitPoint::top(), Animation::easeInOut(0.35)));
    s.now = 0.01;
    s.host.damage(); // a frame recorded just after the click
    s.now = 1;
    s.host.damage(); // the next one, long after the glide's time: laid out first at the pinned moment
    EXPECT_NEAR(s.endBelowTop(2), rest, 0.01) << "set out from " << start;
    EXPECT_NEAR(s.endBelowTop(3), rest, 0.01);
}
