/*
 * Lays out small view trees in a host of a known window size and compares the frames it reports
 * with numbers worked out by hand. Each test passes a tree to the fixture's show, which builds a
 * new host, sizes it and updates it, and then reads frames back by accessibility identifier. The
 * fake text engine gives text a predictable size, so the expected widths, heights and baselines
 * are plain arithmetic. The scroll tests go on to send wheel and pinch input to the same host,
 * with an update between a scroll and the frames read after it.
 */
#include "FakeTextEngine.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// As a maxWidth or maxHeight this lets a frame grow to whatever it is offered, instead of stopping
// at its child's size.
constexpr double inf = std::numeric_limits<double>::infinity();

// The identifier is put on after the frame, so a lookup by id reports the w × h frame in its
// laid-out place.
View box(double w, double h, std::string id)
{
    return Shape::rectangle().fill(Color::white()).frame(w, h).accessibilityIdentifier(std::move(id));
}

// show must run before frameOf, because the host is null until then.
struct Fixture {
    std::shared_ptr<FakeTextEngine> text = std::make_shared<FakeTextEngine>();
    std::unique_ptr<ViewHost> host;
    Rect frameOf(const std::string& id)
    {
        auto v = host->find(ViewQuery::byIdentifier(id));
        // A missing view is recorded without ending the test. The zero Rect returned below then
        // keeps the caller's comparison from reading an empty result.
        EXPECT_TRUE(v) << id;
        return v ? v->frame : Rect{};
    }
    void show(View v, Size size)
    {
        // A second show in one test replaces the host, so scroll offsets and other state start
        // afresh. The closure keeps its own copy of the view, since the host may build it again
        // after show has returned.
        host = std::make_unique<ViewHost>([v] { return v; }, text);
        host->setSize(size);
        host->update();
    }
};

} // namespace

TEST(StackLayout, SpacerTakesWhatIsLeftAndDefaultSpacingSkipsIt)
{
    Fixture f;
    f.show(HStack({box(20, 10, "a"), Spacer(), box(30, 10, "b"), box(10, 10, "c")})
               .frame(FrameBounds{.maxWidth = inf, .alignment = Alignment::leading()}),
           {200, 50});
    // The spacer gets 200 - 20 - 30 - 8 - 10 = 132 points. That puts b at 20 + 132 = 152 and c at
    // 152 + 30 + 8 = 190; y is (50 - 10) / 2 = 20.
    EXPECT_EQ(f.frameOf("a"), (Rect{0, 20, 20, 10}));
    // No spacing next to the spacer, the default 8 between two views.
    EXPECT_EQ(f.frameOf("b"), (Rect{152, 20, 30, 10}));
    EXPECT_EQ(f.frameOf("c"), (Rect{190, 20, 10, 10}));
}

TEST(StackLayout, ExplicitSpacingAndSpacerMinimum)
{
    Fixture f;
    // 12 + spacer (at least 8) + 12 between the boxes when there is no room.
    f.show(HStack({box(50, 10, "a"), Spacer(8), box(50, 10, "b")}, 12).fixedSize(), {100, 50});
    const Rect a = f.frameOf("a"), b = f.frameOf("b");
    // The row needs 50 + 12 + 8 + 12 + 50 = 132 points in a window of 100. fixedSize lets it keep
    // that ideal width, so the gap stays 12 + 8 + 12 = 32 instead of being squeezed.
    EXPECT_DOUBLE_EQ(b.x - a.maxX(), 32);
}

TEST(StackLayout, LeastFlexibleChildrenAreSizedFirstAndPriorityWins)
{
    Fixture f;
    // Two texts share 100 points: the shorter one gets its ideal width, the
    // longer one wraps into what remains.
    f.show(HStack({Text("aaaa").accessibilityIdentifier("short"),
                   Text("bbbbbbbbbbbbbbbbbbbb").accessibilityIdentifier("long")},
                  0)
               .font(Font::system(10)),
           {100, 200});
    // At 10 pt a character is 5 points wide, so the texts would like 20 and 100. An even split
    // offers 50 each; the short one needs 20, which leaves 80 for the long one.
    EXPECT_DOUBLE_EQ(f.frameOf("short").width, 20);
    EXPECT_DOUBLE_EQ(f.frameOf("long").width, 80);

    // A higher layout priority is offered the space before the others.
    f.show(HStack({box(10, 10, "fixed"),
                   Shape::rectangle()
                       .fill(Color::white())
                       .frame(FrameBounds{.maxWidth = inf})
                       .accessibilityIdentifier("low"),
                   Shape::rectangle()
                       .fill(Color::white())
                       .frame(FrameBounds{.minWidth = 10, .maxWidth = 60})
                       .layoutPriority(1)
                       .accessibilityIdentifier("high")},
                  0),
           {100, 20});
    // The fixed box leaves 90 points. An even split would give 45 each, but the prioritised view
    // is offered the space first and takes its maximum of 60, so the other gets 30.
    EXPECT_DOUBLE_EQ(f.frameOf("high").width, 60);
    EXPECT_DOUBLE_EQ(f.frameOf("low").width, 30);
}

TEST(StackLayout, AlignmentsIncludingFirstTextBaseline)
{
    Fixture f;
    f.show(VStack(HAlign::leading, 4, {box(40, 10, "wide"), box(10, 10, "narrow")}), {200, 200});
    EXPECT_DOUBLE_EQ(f.frameOf("narrow").x, f.frameOf("wide").x);
    EXPECT_DOUBLE_EQ(f.frameOf("narrow").y, f.frameOf("wide").maxY() + 4);

    // Baselines of a 20 pt and a 10 pt text line up (fake baseline: 1.08 × size).
    f.show(HStack(VAlign::firstTextBaseline, 0,
                  {Text("Big").font(Font::system(20)).accessibilityIdentifier("big"),
                   Text("small").font(Font::system(10)).accessibilityIdentifier("small")}),
           {300, 100});
    const Rect big = f.frameOf("big"), small = f.frameOf("small");
    // The baselines sit 21.6 and 10.8 points below the tops, so the small text has to start 10.8
    // points lower than the big one.
    EXPECT_NEAR(big.y + 20 * 1.2 * 0.9, small.y + 10 * 1.2 * 0.9, 1e-9);
}

TEST(FrameLayout, FixedFlexiblePaddingOverlayAndOffset)
{
    struct Case {
        const char* name;
        View view;
        Size window;
        Rect expected;
    };
    const View inner = box(20, 10, "inner");
    // Each expected rect is the inner box's frame in window coordinates. Bottom trailing gives x =
    // 100 - 20 and y = 50 - 10; the 60-point minimum centres the box at (60 - 20) / 2 = 20. The
    // insets run top, leading, bottom, trailing, so the padded size is 2 + 20 + 4 by 1 + 10 + 3,
    // which is the window, and the box starts at (2, 1). An offset does show in the reported
    // frame.
    const Case cases[] = {
        {"fixed frame aligns its child",
         inner.frame(100, 50, Alignment::bottomTrailing()),
         {100, 50},
         {80, 40, 20, 10}},
        {"maxWidth infinity fills, leading",
         inner.frame(FrameBounds{.maxWidth = inf, .alignment = Alignment::leading()}),
         {300, 10},
         {0, 0, 20, 10}},
        {"minWidth grows the frame",
         inner.frame(FrameBounds{.minWidth = 60}).background(box(1, 1, "x")),
         {60, 10},
         {20, 0, 20, 10}},
        {"padding per edge", inner.padding(EdgeInsets{1, 2, 3, 4}), {26, 14}, {2, 1, 20, 10}},
        {"offset moves the drawing only",
         HStack({inner.offset(5, 7), box(10, 10, "after")}, 0),
         {30, 10},
         {5, 7, 20, 10}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.show(c.view, c.window);
        EXPECT_EQ(f.frameOf("inner"), c.expected) << c.name;
    }
    Fixture f;
    f.show(HStack({box(20, 10, "inner").offset(5, 7), box(10, 10, "after")}, 0), {30, 10});
    EXPECT_DOUBLE_EQ(f.frameOf("after").x, 20); // the offset did not push its neighbour
}

TEST(FrameLayout, OverlaySizedByPrimaryAndTextTruncatesToLineLimit)
{
    Fixture f;
    f.show(box(40, 30, "primary")
               .overlay(Shape::circle()
                            .fill(Color::black())
                            .frame(FrameBounds{.maxWidth = inf, .maxHeight = inf})
                            .accessibilityIdentifier("over"),
                        Alignment::center()),
           {100, 100});
    // The overlay would fill whatever it is offered, so equal frames show that it was offered the
    // primary's 40 × 30 and not the 100 × 100 window.
    EXPECT_EQ(f.frameOf("over"), f.frameOf("primary"));

    f.show(Text("abcdefghij abcdefghij")
               .font(Font::system(10))
               .lineLimit(1)
               .frame(40, std::nullopt)
               .accessibilityIdentifier("t"),
           {100, 100});
    // The 21 characters need 105 points and have 40, so without the limit the text would wrap. One
    // line is 10 × 1.2 = 12 high, and the frame without a height of its own takes that.
    EXPECT_DOUBLE_EQ(f.frameOf("t").height, 12);
}

TEST(ScrollLayout, ContentTakesIdealHeightAndScrolls)
{
    Fixture f;
    std::vector<View> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(box(50, 20, "row" + std::to_string(i)));
    f.show(ScrollView(VStack(rows, 0)).frame(50, 60), {50, 60});
    // Ten rows of 20 make 200 points of content in a view of 60, so the offset can reach 140. A
    // positive wheel delta moves the content up: 180 - 50 = 130, and at the end row 9 sits at 40
    // to 60.
    EXPECT_DOUBLE_EQ(f.frameOf("row9").y, 180);
    f.host->scrolled({25, 30}, 0, 50);
    f.host->update();
    EXPECT_DOUBLE_EQ(f.frameOf("row9").y, 130);
    f.host->scrolled({25, 30}, 0, 1000); // clamped to the end
    f.host->update();
    EXPECT_DOUBLE_EQ(f.frameOf("row9").maxY(), 60);
}

// A view that takes the wheel gets it before the scroll view around it; one that declines it, or is
// disabled, leaves it to the scroll view. A pinch reaches a view that takes pinches unless it is disabled.
TEST(ScrollLayout, AViewThatTakesTheWheelGetsItBeforeTheScrollViewAround)
{
    // `seen` is the delta the box's handler receives, `scrolled` how far the content moves up, and
    // `pinched` the amount its magnify handler receives.
    struct Case {
        const char* name;
        bool takes;
        bool disabled;
        double seen;
        double scrolled;
        double pinched;
    } cases[] = {{"takes it", true, false, 30, 0, 0.25},
                 {"declines it", false, false, 30, 30, 0.25},
                 {"disabled", true, true, 0, 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        double seen = 0;
        bool precise = false;
        double pinched = 0;
        std::vector<View> rows{box(50, 40, "wheel")
                                   .onScrollWheel([&](double, double dy, bool fine) {
                                       seen += dy;
                                       precise = fine;
                                       return c.takes;
                                   })
                                   .onMagnify([&](double amount) { pinched += amount; })
                                   .disabled(c.disabled)};
        for (int i = 0; i < 10; ++i)
            rows.push_back(box(50, 20, "row" + std::to_string(i)));
        f.show(ScrollView(VStack(rows, 0)).frame(50, 60), {50, 60});
        // The pinch comes before the wheel because a scroll of 30 would leave the box at -30 to
        // 10, no longer under the point at y = 20.
        f.host->magnified({25, 20}, 0.25);
        EXPECT_DOUBLE_EQ(pinched, c.pinched);
        const double before = f.frameOf("row0").y;
        f.host->scrolled({25, 20}, 0, 30, true);
        f.host->update();
        EXPECT_DOUBLE_EQ(seen, c.seen);
        // The flag starts false and is written by the handler alone, so it stays false in the
        // disabled case, where the handler does not run.
        EXPECT_EQ(precise, c.seen != 0) << "a trackpad's scroll says so";
        EXPECT_DOUBLE_EQ(before - f.frameOf("row0").y, c.scrolled);
    }
}

TEST(StackLayout, ATextBesideASpacerGetsItsWholeLineFirst)
{
    Fixture f;
    // 40 characters of 5 points: 200 wide. With a spacer and a 38-point box in
    // 300 points the text still fits on one line; the spacer takes the rest.
    f.show(HStack(VAlign::top, std::nullopt,
                  {Text(std::string(40, 'a')).font(Font::system(10)).accessibilityIdentifier("t"), Spacer(),
                   box(38, 38, "b")})
               .frame(300, 100),
           {300, 100});
    // A third of the 300 points would be 100 and would wrap the text. Given its full 200, the text
    // leaves 300 - 200 - 38 = 62 for the spacer, and the box starts at 262.
    EXPECT_EQ(f.frameOf("t").size(), (Size{200, 12}));
    EXPECT_DOUBLE_EQ(f.frameOf("b").x, 262);
}
