// A scroll view asked to bring a view to its top inside an animated change glides there over the
// animation, on the host's clock: it starts where it stood, passes the middle at the middle of an ease in
// and out, and rests at the view; asked without one it is there at once. A wheel turned on the way takes
// over from where the glide is.
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kit;

namespace {

// Forty rows of 30 points (and 10 between) in a 200-point-high scroll view, on a clock the test moves.
struct GlideStage {
    double now = 0;
    std::optional<ScrollViewProxy> proxy;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>(), [this] { return now; }};

    GlideStage()
    {
        host.setSize({300, 300});
        host.update();
    }
    View body()
    {
        return ScrollViewReader([this](ScrollViewProxy p) {
            proxy = p;
            std::vector<View> rows;
            for (int i = 0; i < 40; ++i)
                rows.push_back(Text("row " + std::to_string(i)).frame(200, 30).id("r" + std::to_string(i)));
            return ScrollView(VStack(HAlign::leading, 10, rows))
                .frame(220, 200)
                .accessibilityIdentifier("list");
        });
    }
    // How far below the scroll view's top row 20 stands now.
    double rowBelowTop(double at)
    {
        now = at;
        host.update();
        const double top = host.find(ViewQuery::byIdentifier("list"))->frame.y;
        return host.find(ViewQuery::byText("row 20"))->frame.y - top;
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
