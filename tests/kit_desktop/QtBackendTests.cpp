// The real backend under the offscreen platform: timers that end themselves,
// windows whose parents go first, and frame timers that sleep while nobody sees.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Stack.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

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

// Turns the event loop until `condition` holds; false if it never does.
template <class Condition> bool spinUntil(Condition condition)
{
    for (int turn = 0; turn < 2000 && !condition(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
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

// A window's frame timer wakes the main thread ~60 times a second; it runs only while the window can be
// seen: shown, not minimised, exposed.
TEST(QtDesktopBackend, FrameTimerRunsOnlyWhileTheWindowIsSeen)
{
    auto app = qtApplication();
    WindowDescriptor d;
    d.identifier = "world";
    d.contentSize = {200, 120};
    Window& w = app->makeWindow(d, [] { return EmptyView(); });
    QWidget* widget = qt::widgetShowing(w);
    ASSERT_NE(widget, nullptr);
    auto* frames = widget->findChild<QTimer*>(QStringLiteral("kitFrameTimer"));
    ASSERT_NE(frames, nullptr);
    EXPECT_FALSE(frames->isActive()) << "made but never shown";

    w.show();
    EXPECT_TRUE(spinUntil([&] { return frames->isActive(); })) << "shown and exposed";
    w.hide();
    EXPECT_TRUE(spinUntil([&] { return !frames->isActive(); })) << "hidden";
    w.show();
    EXPECT_TRUE(spinUntil([&] { return frames->isActive(); })) << "shown again";
    widget->showMinimized();
    EXPECT_TRUE(spinUntil([&] { return !frames->isActive(); })) << "minimised";
    widget->showNormal();
    EXPECT_TRUE(spinUntil([&] { return frames->isActive(); })) << "restored";
}
