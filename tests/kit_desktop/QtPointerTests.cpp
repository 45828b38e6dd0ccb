// Pointer input through the Qt backend: real Qt mouse and wheel events reach
// content under a stroked border, a pressed control follows the pointer, a
// popover stays inside its window, and a stopped or hidden effect asks for no
// frames.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::QtStage;

namespace {

// A card with a border stroked over its whole content, as panels draw theirs.
View borderedCard(View content, Shape edge, bool strokeBorder)
{
    // The padding of 20 keeps the content clear of the line, so a click on a child lands where
    // only the unpainted middle of the overlay covers it.
    return content.padding(20).overlay(strokeBorder ? edge.strokeBorder(Color::white(0.3), 1)
                                                    : edge.stroke(Color::white(0.3), 2));
}

TEST(QtPointer, ClicksAndWheelReachContentUnderAStrokedBorder)
{
    // Each pass builds its own stage and drops it before the next, since only one Qt application
    // may live at a time.
    for (const bool strokeBorder : {true, false}) {
        int presses = 0;
        QtStage stage(
            [&] {
                std::vector<View> rows;
                // Thirty rows of 24 make 720 of content in a viewport 120 tall, so a wheel of 60
                // cannot run into the end.
                for (int i = 0; i < 30; ++i)
                    rows.push_back(Text("row " + std::to_string(i)).frame(200, 24));
                // The first row's frame stands for the scroll offset, so it is the only row that
                // needs an identifier.
                rows.front() = rows.front().accessibilityIdentifier("first");
                return borderedCard(VStack({Button("go", [&] { ++presses; }).accessibilityIdentifier("go"),
                                            ScrollView(VStack(rows, 0)).frame(220, 120)}),
                                    Shape::roundedRectangle(20), strokeBorder);
            },
            {320, 260});
        stage.click("go");
        EXPECT_EQ(presses, 1) << "strokeBorder " << strokeBorder;

        const Rect before = stage.byId("first").frame;
        stage.input->wheel(before.center(), 0, 60);
        stage.settle();
        // The row must rise by more than half of the 60 sent, which leaves the exact distance per
        // wheel step open.
        EXPECT_LT(stage.byId("first").frame.y, before.y - 30) << "strokeBorder " << strokeBorder;
    }
}

TEST(QtPointer, TheStrokeItselfStillTakesHitsAndDecorationCanRefuseThem)
{
    int edgeTaps = 0, contentTaps = 0;
    QtStage stage(
        [&] {
            // The fill is fully transparent and must still take the tap, so hit testing here
            // follows the shape and not its visible colour.
            return Shape::rectangle()
                .fill(Color::clear())
                .frame(200, 120)
                .onTapGesture([&] { ++contentTaps; })
                .overlay(
                    Shape::rectangle().strokeBorder(Color::white(0.4), 6).onTapGesture([&] { ++edgeTaps; }))
                .overlay(Shape::circle().fill(Color::white(0.1)).allowsHitTesting(false))
                .accessibilityIdentifier("card");
        },
        {240, 160});
    const Rect card = stage.byId("card").frame;
    // The stroke is 6 wide and drawn inside the edge, so 3 in from the left is the middle of the
    // line, and midY stays away from the corners.
    stage.input->click({card.minX() + 3, card.midY()}); // on the stroke
    stage.input->click(card.center());                  // inside, under a decoration that takes no hits
    // Exact counts show that each click reached one layer only: a tap on the stroke must not also
    // count for the content below it.
    EXPECT_EQ(edgeTaps, 1);
    EXPECT_EQ(contentTaps, 1);
}

TEST(QtPointer, APressedButtonDraggedOffLooksUnpressedAndDoesNotAct)
{
    int actions = 0;
    QtStage stage(
        [&] {
            // The style writes the pressed state out as text, so the test can read it from the
            // view tree instead of from pixels.
            return Button(Text("go"), [&] { ++actions; })
                .buttonStyle([](const ButtonConfiguration& c) {
                    return Text(c.isPressed ? "pressed" : "idle").frame(100, 40);
                })
                .accessibilityIdentifier("go");
        },
        {300, 200});
    // Settles first so that the lookup sees the tree as it is after the last event. Whatever is
    // not "pressed" is reported as "idle".
    const auto look = [&] {
        stage.settle();
        return stage.host().find(ViewQuery::byText("pressed")) ? "pressed" : "idle";
    };
    const Point in = stage.centre("go");
    // The button is 100 wide, so its edge is 50 from the centre and a step of 120 ends 70 beyond
    // it.
    const Point out{in.x + 120, in.y};
    stage.input->move(in);
    stage.input->press(in);
    EXPECT_STREQ(look(), "pressed");
    stage.input->move(out);
    EXPECT_STREQ(look(), "idle");
    stage.input->move(in); // back over it: pressed again, as the platform's buttons do
    EXPECT_STREQ(look(), "pressed");
    stage.input->move(out);
    stage.input->release(out);
    EXPECT_STREQ(look(), "idle");
    EXPECT_EQ(actions, 0);

    // The count is still 0 from the first gesture, so the 1 expected below can only come from this
    // one.
    stage.input->press(in);
    stage.input->move(out);
    stage.input->move(in);
    stage.input->release(in);
    EXPECT_EQ(actions, 1) << "a press that comes back and ends over the button acts";
}

TEST(QtPointer, APopoverNearTheTopOpensBelowItsAnchorInsideTheWindow)
{
    // A bottom arrow edge puts the popover above its anchor and a top one below. Each pass asks
    // for the side without room, so both have to flip.
    for (const Edge requested : {Edge::bottom, Edge::top}) {
        bool open = false;
        const bool atTop = requested == Edge::bottom;
        QtStage stage(
            [&] {
                // The popover reads and writes the same flag the button sets, so presenting and
                // dismissing share one state.
                View anchor =
                    Button("more", [&] { open = true; })
                        .popover(Binding<bool>{[&] { return open; }, [&](bool v) { open = v; }}, requested,
                                 Shape::rectangle().fill(Color::white(0.2)).frame(160, 120))
                        .accessibilityIdentifier("more");
                // The spacer pushes the anchor to one end of the stack. 260 plus 6 of padding on
                // both sides fills the window's height of 272.
                return VStack(atTop ? std::vector<View>{anchor, Spacer()}
                                    : std::vector<View>{Spacer(), anchor})
                    .frame(300, 260)
                    .padding(6);
            },
            {312, 272});
        stage.click("more");
        stage.settle();
        const auto shown = stage.host().popoverPresentations();
        // Has to stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(shown.size(), 1u);
        const Rect anchor = stage.byId("more").frame;
        const Rect f = shown.front().frame;
        EXPECT_GE(f.minY(), 0);
        EXPECT_LE(f.maxY(), 272);
        if (atTop) {
            EXPECT_EQ(shown.front().arrowEdge, Edge::top) << "flipped to the side with room";
            // With the anchor about 6 from the top, a popover 120 tall cannot fit above it and
            // must start at or below the anchor's lower edge.
            EXPECT_GE(f.minY(), anchor.maxY());
        } else {
            EXPECT_EQ(shown.front().arrowEdge, Edge::bottom);
            EXPECT_LE(f.maxY(), anchor.minY());
        }
    }
}

TEST(QtPointer, ARunningEffectAsksForFramesOnlyWhileItRunsAndShows)
{
    // Plain variables that announce no change when a button writes them, hence the invalidate()
    // before each later render.
    bool live = true, shown = true;
    QtStage stage(
        [&] {
            SymbolEffect pulse;
            pulse.kind = SymbolEffect::Kind::variableColor;
            // The effect repeats, so it does not finish by itself; only this flag or hiding the
            // glyph can end its need for frames.
            pulse.isActive = live;
            pulse.repeating = true;
            View glyph = SymbolImage("wifi").symbolEffect(pulse);
            return VStack({shown ? glyph : glyph.hidden(),
                           Button("stop", [&] { live = false; }).accessibilityIdentifier("stop"),
                           Button("hide", [&] { shown = false; }).accessibilityIdentifier("hide"),
                           Button("start", [&] { live = true; }).accessibilityIdentifier("start")});
        },
        {240, 200});
    // needsFrame() is asked after a render, so that a first draw still pending is not mistaken for
    // the effect's own request.
    stage.window->render();
    EXPECT_TRUE(stage.host().needsFrame()) << "a live effect runs";
    stage.click("stop");
    stage.host().invalidate();
    stage.window->render();
    EXPECT_FALSE(stage.host().needsFrame()) << "a stopped effect asks for no frames";

    // The effect is made live again before it is hidden; otherwise the last check would pass
    // merely because it was already stopped.
    stage.click("start");
    stage.click("hide");
    stage.host().invalidate();
    stage.window->render();
    EXPECT_FALSE(stage.host().needsFrame()) << "a hidden effect asks for no frames";
}

} // namespace
