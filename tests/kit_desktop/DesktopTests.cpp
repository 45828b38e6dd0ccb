#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace kit;

namespace {

struct Headless {
    HeadlessBackend* backend;
    std::unique_ptr<Application> app;
    Headless()
    {
        auto b = std::make_unique<HeadlessBackend>(std::vector<Rect>{{0, 0, 1600, 1000}});
        backend = b.get();
        app = std::make_unique<Application>(std::move(b));
    }
};

} // namespace

// A first window on a screen smaller than it asks for fits that screen, with room above its content
// for a title bar and a menu bar; never below its minimum; a kept origin is left alone.
TEST(WindowRegistry, AFirstWindowFitsTheScreenItOpensOn)
{
    struct Case {
        Rect screen;
        Size asked;
        std::optional<Point> origin;
        Rect frame;
    };
    const Case cases[] = {
        {{0, 0, 1280, 800}, {1360, 860}, std::nullopt, {0, 24, 1280, 752}},
        {{0, 0, 1920, 1080}, {1360, 860}, std::nullopt, {280, 110, 1360, 860}},
        {{100, 30, 500, 300}, {1360, 860}, std::nullopt, {100, 30, 560, 380}},
        {{0, 0, 1280, 800}, {1360, 860}, Point{10, 20}, {10, 20, 1360, 860}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
        Application app(std::make_unique<HeadlessBackend>(std::vector<Rect>{c.screen}));
        WindowDescriptor d;
        d.identifier = "world";
        d.contentSize = c.asked;
        d.minimumContentSize = {560, 380};
        d.origin = c.origin;
        const Window& w = app.makeWindow(d, [] { return EmptyView(); });
        EXPECT_EQ(w.frame(), c.frame);
    }
}

TEST(WindowRegistry, WindowsPanelsAndSheetsWithNumbersFramesAndParents)
{
    Headless h;
    WindowDescriptor main;
    main.identifier = "world";
    main.contentSize = {400, 300};
    main.minimumContentSize = {560, 380};
    Window& w = h.app->makeWindow(main, [] { return EmptyView(); });
    EXPECT_EQ(w.number(), 1);
    // Never smaller than the minimum, centred on the screen.
    EXPECT_EQ(w.frame(), (Rect{520, 310, 560, 380}));
    w.setContentSize({100, 100});
    EXPECT_EQ(w.contentSize(), (Size{560, 380}));

    WindowDescriptor sheet;
    sheet.identifier = "intent";
    sheet.kind = WindowKind::sheet;
    sheet.parentNumber = w.number();
    sheet.origin = Point{10, 20};
    Window& s = h.app->makeWindow(sheet, [] { return EmptyView(); });
    EXPECT_EQ(s.number(), 2);
    EXPECT_EQ(h.app->registry().children(1), std::vector<Window*>{&s});
    EXPECT_EQ(h.app->registry().byIdentifier("intent"), &s);
    EXPECT_TRUE(h.app->registry().visible().empty());
    s.show();
    EXPECT_EQ(h.app->registry().visible(), std::vector<Window*>{&s});
    h.app->closeWindow(2);
    EXPECT_EQ(h.app->registry().byNumber(2), nullptr);
}

TEST(HeadlessBackend, TimersFireInOrderAndFramesPaintOnlyOnChange)
{
    Headless h;
    std::vector<std::string> log;
    const auto every = h.app->schedule(0.5, true, [&] { log.push_back("tick"); });
    h.app->schedule(0.7, false, [&] { log.push_back("once"); });
    h.backend->advance(1.2);
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "once", "tick"}));
    h.app->cancel(every);
    h.backend->advance(5);
    EXPECT_EQ(log.size(), 3u);

    int count = 0;
    WindowDescriptor d;
    d.identifier = "counter";
    Window& w = h.app->makeWindow(d, [&] {
        return Button(Text(std::to_string(count)), [&] { ++count; }).accessibilityIdentifier("b");
    });
    w.show();
    h.backend->displayFrame();
    EXPECT_EQ(h.backend->framesPainted(), 1);
    h.backend->displayFrame();
    EXPECT_EQ(h.backend->framesPainted(), 1); // nothing changed: no frame
    w.host().press(*w.host().find(ViewQuery::byIdentifier("b")));
    h.backend->displayFrame();
    EXPECT_EQ(h.backend->framesPainted(), 2);
    EXPECT_EQ(w.host().find(ViewQuery::byIdentifier("b"))->text, "1");
}

// The last reference to an object can sit in a pending timer's action, and that object's destructor may
// cancel a timer of its own: tearing the backend down must let that cancel through (the sanitizer pass
// reports the map it would otherwise touch mid-destruction).
TEST(HeadlessBackend, APendingActionWhoseDestructorCancelsATimerEndsWithTheBackend)
{
    struct Canceller {
        HeadlessBackend* backend = nullptr;
        DesktopBackend::TimerId own = 0;
        bool* ended = nullptr;
        ~Canceller()
        {
            backend->cancelTimer(own);
            *ended = true;
        }
    };
    bool ended = false;
    auto backend = std::make_unique<HeadlessBackend>();
    const auto own = backend->scheduleTimer(5, false, [] {});
    auto held = std::make_shared<Canceller>();
    held->backend = backend.get();
    held->own = own;
    held->ended = &ended;
    backend->scheduleTimer(1, false, [held] {});
    held.reset();
    backend.reset();
    EXPECT_TRUE(ended);
}

TEST(HeadlessBackend, RunEndsWhenQuit)
{
    Headless h;
    int ticks = 0;
    h.app->schedule(1, true, [&] {
        if (++ticks == 3)
            h.app->quit(7);
    });
    EXPECT_EQ(h.app->run(), 7);
    EXPECT_EQ(ticks, 3);
    EXPECT_DOUBLE_EQ(h.app->uptime(), 3);
}

namespace {

// A window with one button that opens a popover of a known colour.
View popoverRoot()
{
    return Component("Presenter", [](ViewContext& ctx) {
        auto open = ctx.state<bool>("open", false);
        return VStack({Text(open.get() ? "open" : "closed").accessibilityIdentifier("state"),
                       Button(Text("ⓘ"), [open] { open.set(!open.get()); })
                           .accessibilityIdentifier("info")
                           .popover(open.binding(), Edge::bottom, Text("说明文字").padding(16),
                                    Paint(Color::rgb(0, 0, 1)))});
    });
}

std::vector<Window*> popoversOf(Application& app, int parent)
{
    std::vector<Window*> out;
    for (Window* w : app.registry().children(parent))
        if (w->kind() == WindowKind::popover)
            out.push_back(w);
    return out;
}

} // namespace

TEST(WindowRegistry, PopoversAreWindowsOfTheirPresenter)
{
    Headless h;
    WindowDescriptor d;
    d.identifier = "world";
    d.contentSize = {400, 300};
    d.origin = Point{100, 50};
    Window& w = h.app->makeWindow(d, popoverRoot);
    w.show();
    ViewHost& host = w.host();
    EXPECT_TRUE(popoversOf(*h.app, w.number()).empty());

    ASSERT_TRUE(host.press(*host.find(ViewQuery::byIdentifier("info"))));
    host.update();
    auto open = popoversOf(*h.app, w.number());
    ASSERT_EQ(open.size(), 1u);
    Window& pop = *open.front();
    EXPECT_EQ(pop.identifier(), "info.popover");
    EXPECT_EQ(h.app->registry().byIdentifier("info.popover"), &pop);
    EXPECT_GT(pop.number(), w.number());
    EXPECT_EQ(pop.parentNumber(), w.number());
    EXPECT_EQ(pop.level(), WindowLevel::popUpMenu);
    EXPECT_TRUE(pop.isVisible());
    // In screen points: the presenter's origin plus the popover's place in it;
    // the arrow on its bottom edge points at the button, so it sits above it.
    const auto presented = host.popoverPresentations();
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(pop.frame(), presented.front().frame.offsetBy(100, 50));
    const Rect button = host.find(ViewQuery::byIdentifier("info"))->frame;
    EXPECT_NEAR(presented.front().frame.maxY(), button.minY(), 0.5);

    // It renders alone, its ground filling the card.
    auto image = pop.render(1);
    EXPECT_NEAR(image->width(), pop.frame().width, 1);
    const Color ground = image->pixelAt(4, pop.frame().height / 2);
    EXPECT_GT(ground.blue, 0.9);
    EXPECT_LT(ground.red, 0.1);

    // It moves and hides with its presenter.
    w.setFrame({200, 80, 400, 300});
    EXPECT_EQ(pop.frame(), presented.front().frame.offsetBy(200, 80));
    w.hide();
    EXPECT_FALSE(pop.isVisible());
    w.show();
    EXPECT_TRUE(pop.isVisible());

    // Closing the popover window dismisses it in the presenting view.
    h.app->closeWindow(pop.number());
    host.update();
    EXPECT_TRUE(popoversOf(*h.app, w.number()).empty());
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("state"))->text, "closed");

    // Reopened, a click outside closes it and the registry follows.
    host.press(*host.find(ViewQuery::byIdentifier("info")));
    host.update();
    ASSERT_EQ(popoversOf(*h.app, w.number()).size(), 1u);
    host.pointerPressed({2, 2});
    host.pointerReleased({2, 2});
    host.update();
    EXPECT_TRUE(popoversOf(*h.app, w.number()).empty());
    EXPECT_EQ(host.find(ViewQuery::byIdentifier("state"))->text, "closed");
}

TEST(WindowRegistry, ClosingAWindowClosesWhatItIsParentOf)
{
    Headless h;
    WindowDescriptor d;
    d.identifier = "world";
    Window& w = h.app->makeWindow(d, popoverRoot);
    w.show();
    WindowDescriptor panel;
    panel.identifier = "tools";
    panel.kind = WindowKind::panel;
    panel.level = WindowLevel::floating;
    panel.parentNumber = w.number();
    Window& p = h.app->makeWindow(panel, [] { return EmptyView(); });
    WindowDescriptor sheet;
    sheet.identifier = "intent";
    sheet.kind = WindowKind::sheet;
    sheet.parentNumber = p.number();
    h.app->makeWindow(sheet, [] { return EmptyView(); });
    w.host().press(*w.host().find(ViewQuery::byIdentifier("info")));
    w.host().update();
    ASSERT_EQ(h.app->registry().all().size(), 4u);

    h.app->closeWindow(w.number());
    EXPECT_TRUE(h.app->registry().all().empty());
}

// A window closed by an action of its own views is gone from the registry at once but stays alive until
// the run loop's next turn, so the action and the press that ran it finish on live objects.
TEST(WindowRegistry, AWindowClosedFromItsOwnButtonIsReleasedOnTheNextTurn)
{
    Headless h;
    const auto owned = std::make_shared<int>(0); // copies live as long as the window's views
    WindowDescriptor d;
    d.identifier = "note";
    int number = 0;
    Window& w = h.app->makeWindow(d, [&h, &number, owned] {
        return Button("close", [&h, &number, owned] { h.app->closeWindow(number); })
            .accessibilityIdentifier("close");
    });
    number = w.number();
    w.show();
    w.host().update();
    w.host().press(*w.host().find(ViewQuery::byIdentifier("close")));
    EXPECT_EQ(h.app->registry().byNumber(number), nullptr) << "closed at once";
    EXPECT_GT(owned.use_count(), 1) << "its views still live while the press ends";
    h.backend->advance(0);
    EXPECT_EQ(owned.use_count(), 1) << "released on the next turn";
}
