// Views inserted or removed by an animated change fade, slide and scale in and
// out; reduced motion shows and hides them at once.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/Transition.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A button that toggles, with a one-second linear animation, a white square
// that comes in faded from the leading edge.
struct Toggler {
    double now = 100;
    ViewHost* self = nullptr;
    ViewHost host{[this] { return body(); }, Graphics::textEngine(), [this] { return now; }};

    explicit Toggler(bool reduceMotion)
    {
        self = &host;
        EnvironmentValues env;
        env.reduceMotion = reduceMotion;
        host.setEnvironment(env);
        host.setSize({200, 100});
        host.update();
    }
    View body()
    {
        return Component("Toggler", [this](ViewContext& ctx) {
            auto shown = ctx.state<bool>("shown", false);
            std::vector<View> rows{Button("toggle", [this, shown] {
                                       self->withAnimation(Animation::linear(1),
                                                           [&] { shown.set(!shown.get()); });
                                   }).accessibilityIdentifier("toggle")};
            if (shown.get())
                rows.push_back(
                    Shape::rectangle()
                        .fill(Color::white())
                        .frame(40, 40)
                        .accessibilityIdentifier("square")
                        .transition(Transition::opacityFade().combined(Transition::move(Edge::leading))));
            return VStack(rows, 10).frame(200, 100, Alignment::top());
        });
    }
    void clickToggle()
    {
        const Point p = host.find(ViewQuery::byIdentifier("toggle"))->frame.center();
        host.pointerPressed(p);
        host.pointerReleased(p);
        host.update();
    }
    // How white the square's home (80…120 × 38…78) is in the middle.
    double whiteAtHome() { return Graphics::render(host, 1, Color::black())->pixelAt(100, 70).red; }
    std::optional<ViewInfo> square() { return host.find(ViewQuery::byIdentifier("square")); }
};

} // namespace

TEST(Transitions, AnInsertedViewFadesAndSlidesInAndARemovedOneOut)
{
    Toggler t(false);
    t.clickToggle();
    t.now += 0.5;
    ASSERT_TRUE(t.square());
    EXPECT_NEAR(t.square()->opacity, 0.5, 0.05);
    EXPECT_NEAR(t.square()->frame.x, 80 - 20, 1); // half of its width short of home
    t.now += 1;
    EXPECT_DOUBLE_EQ(t.square()->opacity, 1);
    EXPECT_DOUBLE_EQ(t.square()->frame.x, 80);
    EXPECT_NEAR(t.whiteAtHome(), 1, 0.02);

    t.clickToggle();
    EXPECT_FALSE(t.square()); // gone from the tree at once: it takes no input
    t.now += 0.25;
    const double leaving = t.whiteAtHome();
    EXPECT_GT(leaving, 0.3) << "still drawn while it leaves";
    EXPECT_LT(leaving, 0.95);
    EXPECT_TRUE(t.host.needsFrame());
    t.now += 1;
    EXPECT_NEAR(t.whiteAtHome(), 0, 0.02);
    EXPECT_FALSE(t.host.hasDepartures());
}

// On a busy machine frames come seldom: the last one can be drawn just before an animation ends and the
// next asked for only after. The window must still want the frame that draws the view at rest.
TEST(Transitions, AnAnimationsEndPassedBetweenFramesIsStillDrawn)
{
    Toggler t(false);
    t.clickToggle();
    t.now += 0.9;
    EXPECT_NEAR(t.whiteAtHome(), 0.9, 0.05);
    t.now += 0.5; // the end passes with no frame drawn
    EXPECT_TRUE(t.host.needsFrame()) << "the square would stay drawn nine tenths in";
    EXPECT_NEAR(t.whiteAtHome(), 1, 0.02);
    EXPECT_FALSE(t.host.needsFrame());
}

TEST(Transitions, ReducedMotionShowsAndHidesAtOnce)
{
    Toggler t(true);
    t.clickToggle();
    ASSERT_TRUE(t.square());
    EXPECT_DOUBLE_EQ(t.square()->opacity, 1);
    EXPECT_DOUBLE_EQ(t.square()->frame.x, 80);
    t.clickToggle();
    EXPECT_NEAR(t.whiteAtHome(), 0, 0.02);
    EXPECT_FALSE(t.host.hasDepartures());
}

TEST(Transitions, ViewsOfTheFirstBuildAreSimplyThere)
{
    double now = 0;
    ViewHost host(
        [] {
            return Shape::rectangle()
                .fill(Color::white())
                .accessibilityIdentifier("s")
                .transition(Transition::scaled(0))
                .animation(Animation::linear(1), 1);
        },
        Graphics::textEngine(), [&] { return now; });
    host.setSize({20, 20});
    EXPECT_DOUBLE_EQ(host.find(ViewQuery::byIdentifier("s"))->frame.width, 20);
}
