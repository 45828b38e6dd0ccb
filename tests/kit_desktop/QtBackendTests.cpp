// The real backend under the offscreen platform: timers that end themselves and
// windows whose parents go first.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/ui/Stack.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kit;

namespace {

std::unique_ptr<Application> qtApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kit_desktop_tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<Application>(makeQtDesktopBackend(argc, argv));
}

} // namespace

TEST(QtDesktopBackend, TimersMayCancelThemselvesFromTheirOwnTimeout)
{
    auto app = qtApplication();
    int ticks = 0, once = 0;
    DesktopBackend::TimerId every = 0;
    every = app->schedule(0.001, true, [&] {
        if (++ticks == 3) {
            app->cancel(every);
            app->schedule(0.02, false, [&] { app->quit(5); });
        }
    });
    DesktopBackend::TimerId single = 0;
    single = app->schedule(0.001, false, [&] {
        ++once;
        app->cancel(single);
    });
    EXPECT_EQ(app->run(), 5);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
}

TEST(QtDesktopBackend, ChildWindowsSurviveTheirParentGoingFirst)
{
    auto app = qtApplication();
    WindowDescriptor main;
    main.identifier = "world";
    Window& w = app->makeWindow(main, [] { return EmptyView(); });
    WindowDescriptor sheet;
    sheet.identifier = "intent";
    sheet.kind = WindowKind::sheet;
    sheet.parentNumber = w.number();
    Window& s = app->makeWindow(sheet, [] { return EmptyView(); });
    w.show();
    s.show();
    // Taken out of the registry directly, the parent's widget takes its
    // children's with it; the child's own peer must not delete it again.
    app->registry().remove(w.number());
    s.hide();
    s.setTitle("still here");
    app.reset();
    SUCCEED();
}
