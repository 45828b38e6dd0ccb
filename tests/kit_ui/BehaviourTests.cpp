/*
 * Drives a ViewHost through rebuilds, input, animation and layout, and checks the state, callbacks
 * and frames that come out. Each host gets a function that builds its views and a fake text
 * engine, and the animation tests add a clock they move by hand. Much of what the views show lives
 * in variables outside the host, so a test that changes one calls invalidate() before it looks
 * again. find() then brings the views up to date by itself, while callbacks and counts are read
 * after an explicit update(). Component state and a subscribed Published value make the host
 * rebuild without invalidate().
 */
#include "FakeTextEngine.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/TextField.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// The returned function reads `t` through `this`, so moving time means adding to `t`, and the
// clock must stay in place for as long as the host uses it. The tests declare it before the host,
// which makes it the later of the two to be destroyed.
struct FakeClock {
    double t = 100;
    ViewHost::Clock fn()
    {
        return [this] { return t; };
    }
};

// A counter with a button; its count is local state.
View Counter(std::string name)
{
    return Component("Counter", [name](ViewContext& ctx) {
        auto count = ctx.state<int>("count", 0);
        // The action captures the state handle by value, so it can still write the count after the
        // build that made it has returned.
        return Button(Text(name + ":" + std::to_string(count.get())), [count] { count.set(count.get() + 1); })
            .buttonStyle(PlainButtonStyle())
            .accessibilityIdentifier(name);
    });
}

// Safe to call straight after invalidate(), since find() rebuilds first where that is needed.
std::string textOf(ViewHost& host, const std::string& id)
{
    return host.find(ViewQuery::byIdentifier(id))->text;
}

} // namespace

TEST(LocalState, FollowsIdentityAcrossRebuildsAndIsDroppedWithTheView)
{
    auto order = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
    ViewHost host(
        [order] {
            std::vector<View> vs;
            // The id is the name and not the place in the list, so when "b" moves from second to
            // first it keeps its count of 2 and "a" keeps 0.
            for (const auto& n : *order)
                vs.push_back(Counter(n).id(n));
            return VStack(vs);
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({200, 200});
    host.press(*host.find(ViewQuery::byIdentifier("b")));
    host.press(*host.find(ViewQuery::byIdentifier("b")));
    EXPECT_EQ(textOf(host, "b"), "b:2");

    // Reordered by id: the state moves with "b".
    *order = {"b", "a"};
    host.invalidate();
    EXPECT_EQ(textOf(host, "b"), "b:2");
    EXPECT_EQ(textOf(host, "a"), "a:0");

    // Removed and shown again: it starts over.
    *order = {"a"};
    host.invalidate();
    // This update has to run while "b" is gone. Without it the removal and the return would fall
    // into one rebuild, the host would never see "b" missing, and its count of 2 would remain.
    host.update();
    *order = {"a", "b"};
    host.invalidate();
    EXPECT_EQ(textOf(host, "b"), "b:0");
}

TEST(LifeCycle, AppearOnceChangeNeverOnFirstAppearance)
{
    auto value = std::make_shared<int>(1);
    auto show = std::make_shared<bool>(true);
    std::vector<std::string> log;
    ViewHost host(
        [&, value, show] {
            // The empty view takes the text's place once `show` is false, and that is what makes
            // the text disappear.
            if (!*show)
                return EmptyView();
            return Text("x")
                .onAppear([&] { log.push_back("appear"); })
                .onDisappear([&] { log.push_back("disappear"); })
                .onChange<int>(*value, [&](const int& o, const int& n) {
                    log.push_back(std::to_string(o) + "->" + std::to_string(n));
                });
        },
        std::make_shared<FakeTextEngine>());
    host.update();
    // The second build shows the same text with the same value, so it must log neither another
    // "appear" nor a change.
    host.invalidate();
    host.update();
    EXPECT_EQ(log, (std::vector<std::string>{"appear"}));
    *value = 2;
    // The value goes from 1 to 2 between two builds, so the change callback gets both, and "1->2"
    // is logged before the text is taken away.
    host.invalidate();
    host.update();
    *show = false;
    host.invalidate();
    host.update();
    EXPECT_EQ(log, (std::vector<std::string>{"appear", "1->2", "disappear"}));
}

TEST(Buttons, PressRunsOnReleaseInsideOnlyAndNotWhenDisabled)
{
    int taps = 0;
    auto disabled = std::make_shared<bool>(false);
    bool pressedSeen = false;
    ViewHost host(
        [&, disabled] {
            return Button(Text("go"), [&] { ++taps; })
                .buttonStyle([&](const ButtonConfiguration& c) {
                    // The style runs as part of a build, so this flag is set only if the host
                    // builds again while the button is held down.
                    if (c.isPressed)
                        pressedSeen = true;
                    return c.label.frame(40, 20);
                })
                .disabled(*disabled)
                .accessibilityIdentifier("go");
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({100, 100});
    const auto b = *host.find(ViewQuery::byIdentifier("go"));
    EXPECT_EQ(b.role, Role::button);
    // The 40 by 20 label is centred in the 100 by 100 window: (100 - 40) / 2 = 30 across and (100
    // - 20) / 2 = 40 down.
    EXPECT_EQ(b.frame, (Rect{30, 40, 40, 20}));

    host.pointerPressed(b.frame.center());
    // Rebuilds between press and release; without it the style would not have run in the pressed
    // state when the flag is checked.
    host.update();
    EXPECT_TRUE(pressedSeen);
    host.pointerReleased({5, 5}); // released outside: no action
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(host.press(b));
    EXPECT_EQ(taps, 1);

    *disabled = true;
    host.invalidate();
    const auto d = *host.find(ViewQuery::byIdentifier("go"));
    EXPECT_FALSE(d.enabled);
    // What press() returns for a disabled button is not checked here, only that the action does
    // not run.
    host.press(d);
    EXPECT_EQ(taps, 1);
}

TEST(Input, HoverShortcutsTypingTooltipsAndPopovers)
{
    std::vector<std::string> log;
    auto text = std::make_shared<std::string>();
    auto open = std::make_shared<bool>(false);
    ViewHost host(
        [&, text, open] {
            return VStack({
                Text("hover me")
                    .onHover([&](bool in) { log.push_back(in ? "in" : "out"); })
                    .help("tip")
                    .accessibilityIdentifier("hover"),
                Button("ok", [&] { log.push_back("ok"); })
                    .keyboardShortcut(KeyboardShortcut::defaultAction()),
                Button("cancel", [&] { log.push_back("cancel"); })
                    .keyboardShortcut(KeyboardShortcut::cancelAction()),
                TextField("name", Binding<std::string>::box(text)).accessibilityIdentifier("field"),
                Button("more", [open] { *open = true; })
                    .popover(Binding<bool>{[open] { return *open; }, [open](bool v) { *open = v; }},
                             Edge::bottom, Text("explained").padding(16))
                    .accessibilityIdentifier("more"),
            });
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({300, 300});
    const auto h = *host.find(ViewQuery::byIdentifier("hover"));
    host.hover(h);
    // The log is read after both calls and must hold a single "in", so entering is told by a
    // change of state and not by each pointer move.
    host.hover(h); // staying inside is no new entry
    host.unhover();
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(h.help, "tip");
    EXPECT_EQ(host.tooltipAt(h.frame.center()), "tip");

    // No button was focused or clicked: enter finds the one with the default action and escape the
    // one with the cancel action.
    host.keyPressed({Key::enter, {}, {}});
    host.keyPressed({Key::escape, {}, {}});
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out", "ok", "cancel"}));

    EXPECT_TRUE(host.type(*host.find(ViewQuery::byIdentifier("field")), "你好"));
    // Each of these characters takes three bytes in UTF-8, and one backspace must remove the whole
    // second character, not its last byte.
    host.keyPressed({Key::backspace, {}, {}});
    EXPECT_EQ(*text, "你");
    host.invalidate();
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("field"))->value, "你");

    host.press(*host.find(ViewQuery::byIdentifier("more")));
    // The button's action wrote to a plain shared bool, which the host does not watch, so the
    // rebuild that shows the popover has to be asked for.
    host.invalidate();
    auto pop = host.find(ViewQuery::byRole(Role::popover));
    ASSERT_TRUE(pop);
    const Rect anchor = host.find(ViewQuery::byIdentifier("more"))->frame;
    // Edge::bottom is the popover's own side that faces the button, so the popover sits above it
    // and its lower edge is no further down than the button's top.
    EXPECT_LE(pop->frame.maxY(), anchor.minY()); // the arrow points down at the button
    EXPECT_TRUE(host.find(ViewQuery::byText("explained")));
    // The point is in the bottom left corner of the 300 by 300 window. The host closes the popover
    // by writing false through the binding, which is why `open` itself changes.
    host.pointerPressed({1, 299}); // outside closes it
    host.update();
    EXPECT_FALSE(*open);
    EXPECT_FALSE(host.find(ViewQuery::byRole(Role::popover)));
}

TEST(Animation, TransactionsDelaysAndSettling)
{
    FakeClock clock;
    // The builder needs the host before its constructor has returned, so it goes through this
    // pointer. It is set before the first update(), the call in which onAppear runs and uses it.
    ViewHost* hostPtr = nullptr;
    ViewHost host(
        [&] {
            return Component("Fader", [&](ViewContext& ctx) {
                auto shown = ctx.state<bool>("shown", false);
                return Text("x")
                    .opacity(shown.get() ? 1 : 0)
                    .accessibilityIdentifier("x")
                    .onAppear([shown, &hostPtr] {
                        // The animation applies to the changes made inside the closure. The spring
                        // starts only after its 0.35 second delay, counted from the moment the
                        // view appears.
                        hostPtr->withAnimation(Animation::spring(0.42, 0.82).delay(0.35),
                                               [&] { shown.set(true); });
                    });
            });
        },
        std::make_shared<FakeTextEngine>(), clock.fn());
    hostPtr = &host;
    host.update();
    auto opacity = [&] { return host.find(ViewQuery::byIdentifier("x"))->opacity; };
    EXPECT_EQ(opacity(), 0);
    clock.t += 0.34;
    EXPECT_EQ(opacity(), 0); // still waiting for its delay
    // Nothing moves during the delay, yet the host must go on asking for frames, or the animation
    // would never get to start.
    EXPECT_TRUE(host.needsFrame());
    // Now 0.44 seconds in, which is 0.09 past the delay: the spring has left 0 and not yet reached
    // 1.
    clock.t += 0.1;
    EXPECT_GT(opacity(), 0);
    EXPECT_LT(opacity(), 1);
    // At 2.44 seconds the spring must have settled on exactly 1, not merely close to it.
    clock.t += 2;
    EXPECT_EQ(opacity(), 1);
}

TEST(Frames, AnUnchangedHostDoesNoWork)
{
    ViewHost host([] { return Text("static"); }, std::make_shared<FakeTextEngine>());
    host.update();
    struct NullCanvas;
    EXPECT_TRUE(host.needsFrame()); // never painted yet
    const auto before = host.statistics();
    // The first update builds once and lays out once. The second has nothing new to show, so the
    // layout count must still be 1 after it.
    EXPECT_EQ(before.builds, 1);
    EXPECT_EQ(before.layouts, 1);
    host.update();
    EXPECT_EQ(host.statistics().layouts, 1);
}

#include "kit/foundation/Published.hpp"
#include "kit/ui/ScrollView.hpp"

TEST(Frames, PublishedChangesRebuildOnceOnTheNextFrame)
{
    kit::Published<int> model(1);
    ViewHost host([&] { return Text(std::to_string(model.get())).accessibilityIdentifier("t"); },
                  std::make_shared<FakeTextEngine>());
    // The subscription has to be in place before the model is set, since it is how the host learns
    // that it must rebuild.
    host.invalidateOn(model);
    host.update();
    EXPECT_FALSE(host.needsFrame() && host.statistics().builds > 1);
    model.set(2);
    model.set(3); // coalesced
    EXPECT_TRUE(host.needsFrame());
    host.update();
    // The first build plus a single one for both sets makes 2, and that one reads the latest
    // value, 3; the 2 in between is never shown.
    EXPECT_EQ(host.statistics().builds, 2);
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("t"))->text, "3");
}

TEST(Layout, GeometryReaderAndGridLineUp)
{
    auto engine = std::make_shared<FakeTextEngine>();
    ViewHost host(
        [] {
            return VStack(
                {GeometryReader([](Size s) {
                     // The reader passes on the size it is given, here the fixed 120 by 30 frame
                     // around it, and the text spells that out so the test can read it back.
                     return Text(std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)))
                         .accessibilityIdentifier("size");
                 }).frame(120, 30),
                 Grid({{Shape::rectangle().fill(Color::white()).frame(30, 10).accessibilityIdentifier("a"),
                        Shape::rectangle().fill(Color::white()).frame(10, 10).accessibilityIdentifier("b")},
                       {Shape::rectangle().fill(Color::white()).frame(10, 20).accessibilityIdentifier("c"),
                        Shape::rectangle().fill(Color::white()).frame(10, 10).accessibilityIdentifier("d")}},
                      4, 2)},
                0);
        },
        engine);
    host.setSize({200, 200});
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("size"))->text, "120x30");
    const Rect a = host.find(ViewQuery::byIdentifier("a"))->frame,
               d = host.find(ViewQuery::byIdentifier("d"))->frame;
    // Column 0 is 30 wide, row 0 is 10 high: cell d starts at (30 + 4, 10 + 2), centred in its 20-high row.
    EXPECT_DOUBLE_EQ(d.x - a.x, 34);
    // The second row is 20 high because of c, so the 10-high d sits (20 - 10) / 2 = 5 below the
    // row's top at 12, which makes 17.
    EXPECT_DOUBLE_EQ(d.y - a.y, 12 + 5);
}

TEST(Animation, ReducedMotionLandsChangesAtOnce)
{
    for (bool reduce : {false, true}) {
        FakeClock clock;
        // A state handle exists only once the component has been built, so this stays empty until
        // the first update() and is filled again by each build.
        std::optional<State<bool>> on;
        ViewHost host(
            [&] {
                return Component("Fade", [&](ViewContext& ctx) {
                    on = ctx.state<bool>("on", false);
                    return Text("x").opacity(on->get() ? 1 : 0).accessibilityIdentifier("x");
                });
            },
            std::make_shared<FakeTextEngine>(), clock.fn());
        EnvironmentValues env;
        env.reduceMotion = reduce;
        // The environment is set before the first build, so the change below is already made under
        // the chosen motion setting.
        host.setEnvironment(env);
        host.update();
        host.withAnimation(Animation::easeOut(1), [&] { on->set(true); });
        // Half of the one second animation has passed: with full motion the opacity is still on
        // its way, with reduced motion it must already be 1.
        clock.t += 0.5;
        const double o = host.find(ViewQuery::byIdentifier("x"))->opacity;
        if (reduce)
            EXPECT_EQ(o, 1);
        else
            EXPECT_LT(o, 1);
    }
}
