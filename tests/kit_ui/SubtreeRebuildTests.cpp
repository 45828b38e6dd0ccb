// A change to one view's own state rebuilds that view alone: the window's
// root and the views beside it are not evaluated again, and the rest of the
// tree lays out as if it had all been built afresh.
#include "FakeTextEngine.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace kit;

namespace {

// How often each body ran, by name.
using Evaluations = std::map<std::string, int>;

// A cell that lights up under the pointer and counts clicks; its text grows with the count.
View Cell(std::string name, Evaluations& evaluations)
{
    return Component("Cell", [name, &evaluations](ViewContext& ctx) {
        ++evaluations[name];
        auto hovering = ctx.state<bool>("hovering", false);
        auto clicks = ctx.state<int>("clicks", 0);
        return Button(Text(name + (hovering.get() ? " lit " : " ") +
                           std::string(std::size_t(clicks.get()), '+')),
                      [clicks] { clicks.set(clicks.get() + 1); })
            .buttonStyle(PlainButtonStyle())
            .onHover([hovering](bool inside) { hovering.set(inside); })
            .accessibilityIdentifier(name);
    });
}

View Row(Evaluations& evaluations)
{
    ++evaluations["root"];
    return VStack(HAlign::leading, 4,
                  {HStack({Cell("a", evaluations), Cell("b", evaluations)}, 8), Cell("c", evaluations)});
}

struct RebuildWindow {
    Evaluations evaluations;
    ViewHost host{[this] { return Row(evaluations); }, std::make_shared<FakeTextEngine>()};
    RebuildWindow()
    {
        host.setSize({400, 200});
        host.update();
    }
    ViewInfo view(const std::string& id) { return *host.find(ViewQuery::byIdentifier(id)); }
};

} // namespace

TEST(SubtreeRebuild, APointerChangeRebuildsOnlyTheViewsItChanges)
{
    struct Case {
        const char* what;
        std::function<void(RebuildWindow&)> act;
        Evaluations more; // bodies evaluated again
        std::string id, text;
    };
    const std::vector<Case> cases = {
        // The hovered cell's own state: its body alone runs again.
        {"hover",
         [](RebuildWindow& w) { w.host.pointerMoved(w.view("b").frame.center()); },
         {{"b", 1}},
         "b",
         "b lit "},
        // A pressed button's look comes from its style: no body runs again.
        {"press", [](RebuildWindow& w) { w.host.pointerPressed(w.view("c").frame.center()); }, {}, "c", "c "},
        // An action may change anything the root reads: everything is built again.
        {"click",
         [](RebuildWindow& w) { w.host.press(w.view("c")); },
         {{"root", 1}, {"a", 1}, {"b", 1}, {"c", 1}},
         "c",
         "c +"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RebuildWindow w;
        const Evaluations before = w.evaluations;
        c.act(w);
        w.host.update();
        EXPECT_EQ(w.view(c.id).text, c.text);
        for (const auto& [name, count] : before)
            EXPECT_EQ(w.evaluations[name], count + (c.more.count(name) ? c.more.at(name) : 0)) << name;
    }
}

TEST(SubtreeRebuild, ASizeChangeMovesWhatFollowsAsAFreshLayoutWould)
{
    RebuildWindow w;
    const Rect bBefore = w.view("b").frame;
    w.host.pointerMoved(w.view("a").frame.center());
    w.host.update();
    ASSERT_EQ(w.view("a").text, "a lit ");
    EXPECT_EQ(w.evaluations["root"], 1);
    const Rect a = w.view("a").frame, b = w.view("b").frame, c = w.view("c").frame;
    EXPECT_GT(b.x, bBefore.x); // it moved with a's growth

    // The same tree built whole with the same state lays out the same way.
    w.host.invalidate();
    w.host.update();
    EXPECT_EQ(w.evaluations["root"], 2);
    EXPECT_EQ(w.view("a").frame, a);
    EXPECT_EQ(w.view("b").frame, b);
    EXPECT_EQ(w.view("c").frame, c);
}

TEST(SubtreeRebuild, AViewRemovedByItsParentsStateForgetsItsStateAndSaysGoodbye)
{
    int goodbyes = 0;
    Evaluations evaluations;
    std::optional<State<bool>> shown;
    ViewHost host(
        [&] {
            return Component("Holder", [&](ViewContext& ctx) {
                auto s = ctx.state<bool>("shown", true);
                shown = s;
                if (!s.get())
                    return Text("nothing");
                return Cell("inner", evaluations).onDisappear([&] { ++goodbyes; });
            });
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({300, 100});
    host.press(*host.find(ViewQuery::byIdentifier("inner")));
    host.update();
    ASSERT_EQ(host.find(ViewQuery::byIdentifier("inner"))->text, "inner +");

    shown->set(false);
    host.update();
    EXPECT_EQ(goodbyes, 1);
    EXPECT_FALSE(host.find(ViewQuery::byIdentifier("inner")));
    shown->set(true);
    host.update();
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("inner"))->text, "inner "); // a fresh start
}

TEST(SubtreeRebuild, TheAnimationOfAnEarlierChangeDoesNotCarryIntoALaterOne)
{
    double now = 0;
    ViewHost host(
        [] {
            return Component("Shrinking", [](ViewContext& ctx) {
                auto hovering = ctx.state<bool>("hovering", false);
                return Button(Text("press me").accessibilityIdentifier("label"), [] {})
                    .buttonStyle([](const ButtonConfiguration& c) {
                        return c.label.scaleEffect(c.isPressed ? 0.5 : 1);
                    })
                    .animation(Animation::linear(1), hovering.get())
                    .onHover([hovering](bool inside) { hovering.set(inside); });
            });
        },
        std::make_shared<FakeTextEngine>(), [&] { return now; });
    host.setSize({200, 100});
    host.update();
    const Rect rest = host.find(ViewQuery::byIdentifier("label"))->frame;
    ASSERT_GT(rest.width, 0);
    host.pointerMoved(rest.center()); // an animated change
    host.update();
    now += 5;
    host.pointerPressed(rest.center()); // a change made without animation lands at once
    host.update();
    EXPECT_NEAR(host.find(ViewQuery::byIdentifier("label"))->frame.width, rest.width * 0.5, 1e-6);
}
