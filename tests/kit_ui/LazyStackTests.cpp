// A lazy stack builds only the rows in view and keeps each row's identity by
// its index while it scrolls.
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/LazyStack.hpp"
#include "kit/ui/ScrollView.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit_ui/FakeTextEngine.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace kit;

namespace {

// Ten thousand rows of 20 points in a 200-point-high scroll view; each row
// counts its own clicks.
struct LongList {
    std::set<std::size_t> built;
    ViewHost host{[this] { return body(); }, std::make_shared<FakeTextEngine>()};

    LongList()
    {
        host.setSize({300, 400});
        host.update();
    }
    View body()
    {
        return ScrollView(LazyVStack(10000,
                                     [this](std::size_t i) {
                                         built.insert(i);
                                         return Component("Row", [i](ViewContext& ctx) {
                                             auto clicks = ctx.state<int>("clicks", 0);
                                             return Button("row " + std::to_string(i) + " · " +
                                                               std::to_string(clicks.get()),
                                                           [clicks] { clicks.set(clicks.get() + 1); })
                                                 .frame(200, 20);
                                         });
                                     },
                                     {.estimatedLength = 20}))
            .frame(200, 200)
            .accessibilityIdentifier("list");
    }
    std::size_t builtThisTime()
    {
        built.clear();
        host.invalidate();
        host.update();
        return built.size();
    }
    void wheel(double dy)
    {
        host.scrolled(host.find(ViewQuery::byIdentifier("list"))->frame.center(), 0, dy);
        host.update();
    }
    std::optional<ViewInfo> row(const std::string& text) { return host.find(ViewQuery::byText(text)); }
};

} // namespace

TEST(LazyStack, BuildsOnlyTheRowsInViewAndTheirMargin)
{
    LongList list;
    EXPECT_LE(list.builtThisTime(), 10u + 2 * 4 + 2);
    EXPECT_TRUE(list.row("row 0 · 0"));
    EXPECT_FALSE(list.row("row 40 · 0"));

    list.wheel(20 * 5000); // far down the list
    EXPECT_TRUE(list.row("row 5000 · 0"));
    EXPECT_FALSE(list.row("row 0 · 0"));
    EXPECT_LE(list.builtThisTime(), 10u + 2 * 4 + 2);
    EXPECT_TRUE(*list.built.begin() >= 4990 && *list.built.rbegin() <= 5020);

    list.wheel(1e9); // to the end, not past it
    EXPECT_TRUE(list.row("row 9999 · 0"));
    const Rect last = list.row("row 9999 · 0")->frame,
               view = list.host.find(ViewQuery::byIdentifier("list"))->frame;
    EXPECT_NEAR(last.center().y, view.maxY() - 10, 1);
}

TEST(LazyStack, ARowKeepsItsStateWhileOtherRowsComeAndGo)
{
    LongList list;
    const Point p = list.row("row 6 · 0")->frame.center();
    list.host.pointerPressed(p);
    list.host.pointerReleased(p);
    list.host.update();
    ASSERT_TRUE(list.row("row 6 · 1"));
    list.wheel(20 * 3); // rows 0…2 leave, others arrive: row 6 moves up in the built rows
    EXPECT_TRUE(list.row("row 6 · 1"));
    EXPECT_DOUBLE_EQ(list.row("row 6 · 1")->frame.center().y, p.y - 60);
}
