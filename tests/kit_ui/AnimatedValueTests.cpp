// Colours and sizes move with the animation of the change that made them, as
// offsets do; reduced motion lands them at once.
#include "kit/ui/Component.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A swatch that turns from black to white, grows from 20 to 100 points wide
// and moves 40 points right while the pointer is over it, animated linearly over a second.
View hoverSwatch()
{
    return Component("Swatch", [](ViewContext& ctx) {
        auto hovering = ctx.state<bool>("hovering", false);
        const bool on = hovering.get();
        return Shape::rectangle()
            .fill(on ? Color::white() : Color::black())
            .frame(on ? 100 : 20, 20)
            .accessibilityIdentifier("swatch")
            .offset(on ? 40 : 0, 0)
            .onHover([hovering](bool inside) { hovering.set(inside); })
            .animation(Animation::linear(1), on)
            .frame(200, 40, Alignment::leading());
    });
}

struct Swatch {
    double now = 100;
    ViewHost host{hoverSwatch, Graphics::textEngine(), [this] { return now; }};

    explicit Swatch(bool reduceMotion)
    {
        EnvironmentValues env;
        env.reduceMotion = reduceMotion;
        host.setEnvironment(env);
        host.setSize({200, 40});
        host.update();
    }
    Rect frame() { return host.find(ViewQuery::byIdentifier("swatch"))->frame; }
    // The swatch's colour at its left edge plus its offset, a little inside.
    double grey()
    {
        const Rect f = frame();
        auto image = Graphics::render(host, 1, Color::rgb(0, 0, 1));
        return image->pixelAt(f.x + 3, f.midY()).green;
    }
};

} // namespace

TEST(AnimatedValues, AHoverMovesColourSizeAndOffsetAlongItsAnimation)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Swatch s(reduce);
        EXPECT_DOUBLE_EQ(s.frame().width, 20);
        s.host.pointerMoved({10, 20});
        s.host.update();
        s.now += 0.5;
        if (reduce) {
            EXPECT_DOUBLE_EQ(s.frame().width, 100);
            EXPECT_DOUBLE_EQ(s.frame().x, 40);
            EXPECT_NEAR(s.grey(), 1, 0.02);
        } else {
            EXPECT_NEAR(s.frame().width, 60, 1);
            EXPECT_NEAR(s.frame().x, 20, 1);
            EXPECT_NEAR(s.grey(), 0.5, 0.05);
        }
        s.now += 1;
        EXPECT_DOUBLE_EQ(s.frame().width, 100);
        EXPECT_NEAR(s.grey(), 1, 0.02);
        EXPECT_FALSE(s.host.isAnimating(0));
    }
}

TEST(AnimatedValues, AColourThatBecomesAGradientJumps)
{
    bool gradient = false;
    double now = 0;
    ViewHost host(
        [&] {
            const Paint p = gradient ? Paint::linear({Color::white(), Color::white()}, UnitPoint::leading(),
                                                     UnitPoint::trailing())
                                     : Paint(Color::black());
            return Shape::rectangle().fill(p).animation(Animation::linear(1), gradient);
        },
        Graphics::textEngine(), [&] { return now; });
    host.setSize({20, 20});
    host.update();
    gradient = true;
    host.invalidate();
    host.update();
    now += 0.5;
    EXPECT_NEAR(Graphics::render(host, 1)->pixelAt(10, 10).red, 1, 0.02);
}
