// A scroll view with more than its frame shows says so: its bar, in a gutter of its own beside the content so
// it never lies over a text or a control, or, where the view hides its bar, a fade toward each edge past
// which more lies. The layout facts tell a bar over a view and a scroll view that shows no sign at all.
#include "kit/ui/Button.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/LayoutFact.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kit;

namespace {

constexpr Size viewport{240, 200};

// Rows of a button and a date at the trailing edge, as wide as they are offered: the way a list of
// footprints or settings fills its sheet.
View rows(int count, std::optional<double> fixedWidth = std::nullopt)
{
    std::vector<View> column;
    for (int i = 0; i < count; ++i) {
        column.push_back(HStack({Text("2026-02-2" + std::to_string(i)), Spacer(),
                                 Button("Keep", [] {}).accessibilityIdentifier("keep" + std::to_string(i))})
                             .frame(fixedWidth, 40));
    }
    return VStack(column, 6);
}

struct Shown {
    std::vector<LayoutFact> facts;
    double contentEnd = 0; // the trailing edge of the first row's button
};

Shown show(std::function<View()> root)
{
    ViewHost host(std::move(root), Graphics::textEngine());
    host.setSize(viewport);
    host.update();
    return {host.layoutFacts(), host.find(ViewQuery::byIdentifier("keep0"))->frame.maxX()};
}

std::string lines(const std::vector<LayoutFact>& facts)
{
    std::string out;
    for (const auto& f : facts)
        out += f.describe() + "\n";
    return out;
}

bool has(const std::vector<LayoutFact>& facts, LayoutFact::Kind kind)
{
    return std::any_of(facts.begin(), facts.end(), [kind](const LayoutFact& f) { return f.kind == kind; });
}

} // namespace

// Content that takes the width it is offered ends before the bar; content that fits has the whole width (no
// bar, no gutter); content of a fixed width under the bar is told, with the control the bar covers.
TEST(ScrollSigns, TheBarLiesInAGutterBesideTheContent)
{
    const Shown scrolling = show([] { return ScrollView(rows(8)).frame(viewport.width, viewport.height); });
    EXPECT_FALSE(has(scrolling.facts, LayoutFact::Kind::underScrollBar)) << lines(scrolling.facts);
    EXPECT_LE(scrolling.contentEnd, viewport.width - 6.5) << "the bar is 3 points wide, 2 from the edge";

    const Shown fitting = show([] { return ScrollView(rows(2)).frame(viewport.width, viewport.height); });
    EXPECT_TRUE(fitting.facts.empty()) << lines(fitting.facts);
    EXPECT_NEAR(fitting.contentEnd, viewport.width, 0.5) << "nothing scrolls: no room is kept for a bar";

    const Shown fixed =
        show([] { return ScrollView(rows(8, viewport.width)).frame(viewport.width, viewport.height); });
    ASSERT_TRUE(has(fixed.facts, LayoutFact::Kind::underScrollBar)) << lines(fixed.facts);
    const auto under = std::find_if(fixed.facts.begin(), fixed.facts.end(), [](const LayoutFact& f) {
        return f.kind == LayoutFact::Kind::underScrollBar;
    });
    EXPECT_EQ(under->identifier, "keep0");
    EXPECT_EQ(under->text, "Keep") << "told once, for the button and not again for its title";
}

// A scroll view that hides its bar fades its content toward the edges past which more lies: the bottom at
// first, both edges half-way, the top at the end. One that never shows a sign is told by the facts.
TEST(ScrollSigns, AScrollViewWithoutItsBarFadesWhereMoreLies)
{
    const auto white = [](ScrollIndicatorVisibility visibility) {
        return [visibility] {
            return ScrollView(Shape::rectangle().fill(Color::white()).frame(viewport.width, 1000))
                .scrollIndicators(visibility)
                .frame(viewport.width, viewport.height)
                .accessibilityIdentifier("list");
        };
    };
    struct Case {
        const char* where;
        double scrolledBy;
        bool topFaded;
        bool bottomFaded;
    };
    const Case cases[] = {
        {"at the top", 0, false, true}, {"half-way", 400, true, true}, {"at the end", 1e6, true, false}};
    for (const Case& c : cases) {
        ViewHost host(white(ScrollIndicatorVisibility::hidden), Graphics::textEngine());
        host.setSize(viewport);
        host.update();
        host.scrolled({100, 100}, 0, c.scrolledBy);
        host.update();
        const auto img = Graphics::render(host, 1, Color::black());
        ASSERT_TRUE(img);
        const double middle = img->pixelAt(viewport.width / 2, viewport.height / 2).red;
        const double top = img->pixelAt(viewport.width / 2, 1.5).red;
        const double bottom = img->pixelAt(viewport.width / 2, viewport.height - 1.5).red;
        EXPECT_GT(middle, 0.95) << c.where;
        EXPECT_EQ(top < 0.5, c.topFaded) << c.where << ": the top edge is drawn " << top;
        EXPECT_EQ(bottom < 0.5, c.bottomFaded) << c.where << ": the bottom edge is drawn " << bottom;
        EXPECT_TRUE(host.layoutFacts().empty()) << c.where << "\n" << lines(host.layoutFacts());
    }

    ViewHost never(white(ScrollIndicatorVisibility::never), Graphics::textEngine());
    never.setSize(viewport);
    const auto facts = never.layoutFacts();
    ASSERT_EQ(facts.size(), 1u) << lines(facts);
    EXPECT_EQ(facts.front().kind, LayoutFact::Kind::scrollsUnseen);
    EXPECT_EQ(facts.front().identifier, "list");
}
