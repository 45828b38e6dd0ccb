// Scrolling to a view by its identity: a button's action through a real Qt
// click, and the proxy driven headless.
#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// Fifty rows 20 points high in a list 200 high, under a row of buttons.
View listWithJumps(std::optional<ScrollViewProxy>& kept)
{
    // Hands the proxy out through `kept`, which is captured by reference: the caller's optional
    // must outlive the host, and it stays empty until the reader's body has been built once.
    return ScrollViewReader([&kept](ScrollViewProxy proxy) {
        kept = proxy;
        std::vector<View> rows;
        // Two names per row: "r30" is the identity scrollTo looks for, "row30" is what the tests
        // find the view by.
        for (int i = 0; i < 50; ++i)
            rows.push_back(Text("Row " + std::to_string(i))
                               .frame(FrameBounds{.maxWidth = 1e9, .minHeight = 20, .maxHeight = 20})
                               .id("r" + std::to_string(i))
                               .accessibilityIdentifier("row" + std::to_string(i)));
        return VStack({HStack({Button("To 30", [proxy] { proxy.scrollTo("r30", UnitPoint::top()); })
                                   .accessibilityIdentifier("jump")}),
                       ScrollView(VStack(rows, 0)).frame(200, 200).accessibilityIdentifier("list")},
                      0);
    });
}

// Measured against the list's own frame, so the height of the button row above it drops out.
double rowTopInList(const std::function<ViewInfo(const std::string&)>& byId, int row)
{
    return byId("row" + std::to_string(row)).frame.y - byId("list").frame.y;
}

} // namespace

TEST(ScrollReader, AButtonScrollsTheListToARowThroughQt)
{
    std::optional<ScrollViewProxy> proxy;
    QtStage stage([&] { return listWithJumps(proxy); }, {200, 260});
    const auto byId = [&](const std::string& id) { return stage.byId(id); };
    // Rows are 20 high with no spacing, so before scrolling row 30 starts 30 * 20 = 600 below the
    // list's top.
    EXPECT_NEAR(rowTopInList(byId, 30), 600, 1);
    stage.click("jump");
    stage.settle();
    EXPECT_NEAR(rowTopInList(byId, 30), 0, 1) << "the row's top meets the list's top";
}

TEST(ScrollReader, WithoutAnAnchorTheLeastMovementShowsTheRowAndUnknownIdsMoveNothing)
{
    std::optional<ScrollViewProxy> proxy;
    ViewHost host([&] { return listWithJumps(proxy); }, Graphics::textEngine());
    host.setSize({200, 260});
    host.update();
    const auto byId = [&](const std::string& id) { return *host.find(ViewQuery::byIdentifier(id)); };
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->scrollTo("r20"));
    host.update();
    // Row 20 spans 400 to 420. The smallest offset that shows it whole in 200 points is 220, which
    // leaves its top at 400 - 220 = 180.
    EXPECT_NEAR(rowTopInList(byId, 20), 180, 1) << "brought in at the bottom edge";
    EXPECT_TRUE(proxy->scrollTo("r5"));
    host.update();
    // Row 5 starts at 100, above the offset of 220, so the list moves back just to 100.
    EXPECT_NEAR(rowTopInList(byId, 5), 0, 1) << "brought in at the top edge";
    EXPECT_TRUE(proxy->scrollTo("r9"));
    host.update();
    // Row 9 spans 180 to 200, inside the visible 100 to 300. The call still returns true, as the
    // row was found; row 5 staying at the top proves that the offset held.
    EXPECT_NEAR(rowTopInList(byId, 5), 0, 1) << "already visible: nothing moves";
    EXPECT_TRUE(proxy->scrollTo("r49", UnitPoint::center()));
    host.update();
    // Centring row 49 would need an offset of 980 + 10 - 100 = 890, but 1000 points of rows in 200
    // allow at most 800: 980 - 800 = 180.
    EXPECT_NEAR(rowTopInList(byId, 49), 180, 1) << "the end holds: the centre cannot be reached";
    EXPECT_FALSE(proxy->scrollTo("nope"));
    host.update();
    EXPECT_NEAR(rowTopInList(byId, 49), 180, 1);
}
