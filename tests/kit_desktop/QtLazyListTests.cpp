// A lazy list of rows of their own heights, a jump to a row never built, a
// tinted control and hidden indicators, driven by real Qt wheel turns and
// clicks through the desktop backend.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/LazyStack.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollViewReader.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace kit;
using kit_stage::QtStage;

namespace {

// The heights repeat every five rows as 24, 48, 72, 36, 60, so neighbours always differ; row 7000
// is 24 high.
double rowHeight(std::size_t i)
{
    return 24 + 12 * double((i * 7) % 5);
}

// Ten thousand rows 24 to 72 high, each a button counting its clicks, in a
// list 200 high under a button that jumps to row 7000.
View unevenList()
{
    return ScrollViewReader([](ScrollViewProxy proxy) {
        const auto row = [](std::size_t i) {
            return Component("Row",
                             [i](ViewContext& ctx) {
                                 // The count is state of the row itself and part of its text, so a
                                 // test can tell from the title which row took a click: row 12
                                 // reads "12 · 1" after one.
                                 auto clicks = ctx.state<int>("clicks", 0);
                                 return Button(ZStack({Shape::rectangle().fill(Color::white(0.08)),
                                                       Text(std::to_string(i) + " · " +
                                                            std::to_string(clicks.get()))})
                                                   .frame(180, rowHeight(i)),
                                               [clicks] { clicks.set(clicks.get() + 1); })
                                     .buttonStyle(PlainButtonStyle());
                             })
                .accessibilityIdentifier("row " + std::to_string(i))
                .id("r" + std::to_string(i));
        };
        // The jump uses the row's id, "r7000", while the tests look rows up by accessibility
        // identifier, "row 7000". The estimated length of 20 is below even the shortest row's 24,
        // so the estimate is wrong for every row.
        return VStack({Button("Jump", [proxy] { proxy.scrollTo("r7000", UnitPoint::top()); })
                           .accessibilityIdentifier("jump"),
                       ScrollView(LazyVStack(10000, row, {.spacing = 2, .estimatedLength = 20}))
                           .frame(200, 200)
                           .accessibilityIdentifier("list")},
                      0);
    });
}

// The rows that show in the list, by index, with their frames.
std::map<std::size_t, Rect> rowsInView(QtStage& stage)
{
    const Rect list = stage.byId("list").frame;
    std::map<std::size_t, Rect> out;
    // The identifier must begin with "row ", which leaves out the list and the jump button, and
    // the index is read from the fifth character on. Rows that exist but lie outside the list's
    // frame are dropped.
    for (const ViewInfo& v : stage.host().inspect())
        if (v.identifier.rfind("row ", 0) == 0 && v.frame.intersects(list))
            out[std::stoul(v.identifier.substr(4))] = v.frame;
    return out;
}

} // namespace

TEST(QtLazyList, WheelTurnsMoveRowsOfTheirOwnHeightsOnlyByTheTurnAndClicksReachTheRowShown)
{
    QtStage stage(unevenList, {220, 260});
    const Point inList = stage.centre("list");
    // Row heights average 48, so this single turn asks for about four thousand rows' worth of
    // travel, far from the top, before the small turns are measured.
    stage.input->wheel(inList, 0, 48 * 4000);
    stage.settle();
    for (const double step : {-60.0, -60.0, -60.0, -60.0, -60.0, -130.0, 90.0, 60.0, 60.0}) {
        const auto before = rowsInView(stage);
        stage.input->wheel(inList, 0, step);
        stage.settle();
        const auto after = rowsInView(stage);
        int compared = 0;
        for (const auto& [index, frame] : before)
            if (after.count(index)) {
                // A negative step scrolls back up and moves rows down: with a step of -60, a row
                // at y 50 must end at 110. A wrong guess about the height of a row coming in above
                // would show here as an extra shift.
                EXPECT_NEAR(after.at(index).y, frame.y - step, 1e-6) << "row " << index;
                ++compared;
            }
        // Guards against a loop that compared nothing. The longest turn, 130, leaves 70 of the
        // list's 200 points in view both before and after, so some row is there to compare.
        EXPECT_GT(compared, 0);
    }
    const auto shown = rowsInView(stage);
    // The map is ordered by index, so this is the second row in view. The first may be cut by the
    // list's top edge, but the second ends at most 72 + 2 + 72 = 146 points down and is whole.
    const auto [index, frame] = *std::next(shown.begin());
    EXPECT_DOUBLE_EQ(frame.height, rowHeight(index));
    stage.input->click(frame.center());
    stage.settle();
    EXPECT_TRUE(stage.host().find(ViewQuery::byText(std::to_string(index) + " · 1")));
}

TEST(QtLazyList, AClickedButtonBringsARowNeverBuiltToTheTopOfTheList)
{
    QtStage stage(unevenList, {220, 260});
    // Establishes that the row does not exist yet, so the jump cannot rely on a frame measured
    // earlier.
    EXPECT_FALSE(stage.host().find(ViewQuery::byIdentifier("row 7000")));
    stage.click("jump");
    stage.settle();
    EXPECT_NEAR(stage.byId("row 7000").frame.y, stage.byId("list").frame.y, 1e-6);
    // A small turn back up must move the row down by exactly 30, which shows that the position
    // reached by the jump holds once scrolling goes on.
    stage.input->wheel(stage.centre("list"), 0, -30);
    stage.settle();
    EXPECT_NEAR(stage.byId("row 7000").frame.y, stage.byId("list").frame.y + 30, 1e-6);
}

TEST(QtLazyList, ATintedSwitchTurnedOnByAClickShowsTheTintAndHiddenIndicatorsStayHidden)
{
    const Color red = Color::rgb(0.9, 0.1, 0.1);
    // Declared before the stage because the switch's binding refers to it for as long as the stage
    // lives.
    bool on = false;
    QtStage stage(
        [&] {
            // The content is clear, so it adds no lit pixels of its own to the strip where an
            // indicator is looked for, and at 1000 high it overflows the 150 high frame.
            const auto tall = [] { return Shape::rectangle().fill(Color::clear()).frame(80, 1000); };
            return VStack({Toggle("Wi-Fi", Binding<bool>{[&] { return on; }, [&](bool v) { on = v; }})
                               .frame(160, std::nullopt)
                               .accessibilityIdentifier("switch"),
                           HStack({ScrollView(tall()).frame(100, 150).accessibilityIdentifier("plain"),
                                   ScrollView(tall())
                                       .frame(100, 150)
                                       .scrollIndicators(ScrollIndicatorVisibility::hidden)
                                       .accessibilityIdentifier("quiet")},
                                  0)})
                .tint(red);
        },
        {220, 200});
    stage.click("switch");
    ASSERT_TRUE(on);
    // Both views get the same turn, leaving the visibility setting as the difference between them.
    stage.input->wheel(stage.centre("plain"), 0, 200);
    stage.input->wheel(stage.centre("quiet"), 0, 200);
    stage.settle();
    const auto img = stage.window->render(2);
    const auto count = [&](Rect r, auto test) {
        int n = 0;
        // Half-point steps match the render scale of 2: a strip 8 by 150 points is sampled 16 by
        // 300 times.
        for (double y = r.y; y < r.maxY(); y += 0.5)
            for (double x = r.x; x < r.maxX(); x += 0.5)
                n += test(img->pixelAt(x, y)) ? 1 : 0;
        return n;
    };
    const auto isRed = [&](Color p) {
        return std::abs(p.red - red.red) < 0.06 && p.green < 0.16 && p.blue < 0.16;
    };
    const auto isLit = [](Color p) { return p.red > 0.15; };
    EXPECT_GT(count(stage.byId("switch").frame, isRed), 20) << "the switch is on, in the tint";
    const auto trailingStrip = [](Rect f) { return Rect{f.maxX() - 8, f.y, 8, f.height}; };
    EXPECT_GT(count(trailingStrip(stage.byId("plain").frame), isLit), 0) << "indicator shown";
    EXPECT_EQ(count(trailingStrip(stage.byId("quiet").frame), isLit), 0) << "indicator hidden";
}
