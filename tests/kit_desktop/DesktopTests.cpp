#include "kit/desktop/Application.hpp"
#include "kit/desktop/HeadlessBackend.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"

#include <gtest/gtest.h>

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
    Window& w = h.app->makeWindow(d, [&] { return Button(Text(std::to_string(count)), [&] { ++count; }).accessibilityIdentifier("b"); });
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

TEST(HeadlessBackend, RunEndsWhenQuit)
{
    Headless h;
    int ticks = 0;
    h.app->schedule(1, true, [&] {
        if (++ticks == 3) h.app->quit(7);
    });
    EXPECT_EQ(h.app->run(), 7);
    EXPECT_EQ(ticks, 3);
    EXPECT_DOUBLE_EQ(h.app->uptime(), 3);
}
