// The accent a view sets with `tint` reaches every control that draws in it,
// and scroll views leave their indicators out where the environment hides them.
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace {

// samplesNear allows less than 0.06 either way on each channel, so a pixel counts as this red with
// red between 0.84 and 0.96 and both green and blue between 0.04 and 0.16.
const Color red = Color::rgb(0.9, 0.1, 0.1);

// The getter returns the captured copy and the setter drops what it is given, so a control bound
// to it keeps showing one fixed state.
template <class T> Binding<T> constant(T v)
{
    return {[v] { return v; }, [](T) {}};
}

// Half-point samples inside `r` within a small distance of `c`.
int samplesNear(const Image& img, Rect r, Color c)
{
    int n = 0;
    // The far edges are left out: a rectangle 200 by 10 points gives 400 columns by 20 rows of
    // samples.
    for (double y = r.y; y < r.maxY(); y += 0.5)
        for (double x = r.x; x < r.maxX(); x += 0.5) {
            const Color p = img.pixelAt(x, y);
            if (std::abs(p.red - c.red) < 0.06 && std::abs(p.green - c.green) < 0.06 &&
                std::abs(p.blue - c.blue) < 0.06 && p.alpha > 0.9)
                ++n;
        }
    return n;
}

// The tint is set once, outside the stack, so each control has to take it from what surrounds it.
// The controls are put in states with something to colour: both toggles on, the slider at 0.6, the
// progress at 0.7 and the picker on index 1, "Two". An empty tint must leave each with its own
// accent.
View accentControls(std::optional<Color> tint)
{
    return VStack(
               HAlign::leading, 10,
               {Toggle("Switch", constant(true)).accessibilityIdentifier("switch"),
                Toggle("Box", constant(true), ToggleStyle::checkbox).accessibilityIdentifier("checkbox"),
                Slider(constant(0.6)).frame(200, std::nullopt).accessibilityIdentifier("slider"),
                ProgressView(0.7).frame(200, std::nullopt).accessibilityIdentifier("progress"),
                Button("Go", [] {})
                    .buttonStyle(BorderedProminentButtonStyle())
                    .accessibilityIdentifier("prominent"),
                PickerByIndex("", constant(1), {"One", "Two"}, PickerStyle::inlineList)
                    .accessibilityIdentifier("picker"),
                Link("Help", "https://example.org").font(Font::system(22)).accessibilityIdentifier("link")})
        .padding(10)
        .tint(tint);
}

} // namespace

TEST(Accent, EveryControlThatUsesTheAccentTakesTheTint)
{
    for (const std::optional<Color> tint : {std::optional<Color>(red), std::optional<Color>()}) {
        ViewHost host([tint] { return accentControls(tint); }, Graphics::textEngine());
        host.setSize({260, 330});
        host.update();
        const auto img = Graphics::render(host, 2, Color::black());
        for (const char* id : {"switch", "checkbox", "slider", "progress", "prominent", "picker", "link"}) {
            const Rect f = host.find(ViewQuery::byIdentifier(id))->frame;
            if (tint) {
                // More than 4 means at least five samples, so a stray blended pixel or two is not
                // enough to pass.
                EXPECT_GT(samplesNear(*img, f, red), 4) << id << " is drawn in the tint";
            } else {
                // Without a tint no sample may come near red, which shows that the red of the
                // first round came from the tint and not from the control's own drawing.
                EXPECT_EQ(samplesNear(*img, f, red), 0) << id;
                // The link is the exception: untinted, it has a light blue of its own, while the
                // other six use the environment's default accent.
                const Color own = std::string(id) == "link" ? Color::rgb(0.45, 0.68, 1)
                                                            : EnvironmentValues::defaultAccentColor();
                EXPECT_GT(samplesNear(*img, f, own), 4) << id << " keeps the kit's own accent";
            }
        }
    }
}

TEST(ScrollIndicators, HiddenIndicatorsAreNotDrawnYetTheViewStillScrolls)
{
    struct Case {
        std::optional<ScrollIndicatorVisibility> visibility;
        std::optional<Axis> only;
        bool shown;
    };
    // An empty visibility means the modifier is not applied at all, and an empty axis means it is
    // applied without naming one. This list scrolls vertically, so hiding only the horizontal
    // indicator must leave its indicator drawn.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, true},
        {ScrollIndicatorVisibility::visible, std::nullopt, true},
        {ScrollIndicatorVisibility::hidden, std::nullopt, false},
        {ScrollIndicatorVisibility::never, std::nullopt, false},
        {ScrollIndicatorVisibility::hidden, Axis::horizontal, true},
        {ScrollIndicatorVisibility::hidden, Axis::vertical, false},
    };
    for (const Case& c : cases) {
        ViewHost host(
            [&c] {
                // Over 1000 points of content in a 200 point frame leaves plenty to scroll, and
                // the clear fill keeps the content itself from lighting the pixels counted below.
                View list = ScrollView(VStack({Shape::rectangle().fill(Color::clear()).frame(100, 1000),
                                               Text("end").accessibilityIdentifier("end")}))
                                .frame(200, 200)
                                .accessibilityIdentifier("list");
                return c.visibility ? list.scrollIndicators(*c.visibility, c.only) : list;
            },
            Graphics::textEngine());
        host.setSize({200, 200});
        host.update();
        // The distance is far more than the content has, so the scroll must stop at the end: the
        // check below finds the foot of "end" at 200, the foot of the frame.
        host.scrolled({100, 100}, 0, 1e6);
        host.update();
        const Rect end = host.find(ViewQuery::byIdentifier("end"))->frame;
        EXPECT_NEAR(end.maxY(), 200, 1) << "scrolled to the end";
        const auto img = Graphics::render(host, 2, Color::black());
        const Rect trailingEdge{192, 0, 8, 200};
        int lit = 0;
        // The strip covers x from 192 to 200 over the full height. On black, a red channel above
        // 0.15 means something was drawn there.
        for (double y = trailingEdge.y; y < trailingEdge.maxY(); y += 0.5)
            for (double x = trailingEdge.x; x < trailingEdge.maxX(); x += 0.5)
                lit += img->pixelAt(x, y).red > 0.15 ? 1 : 0;
        EXPECT_EQ(lit > 0, c.shown) << int(c.visibility.value_or(ScrollIndicatorVisibility::automatic))
                                    << " only " << (c.only ? int(*c.only) : -1);
    }
}
