/*
 * Checks that a window's reduceMotion flag follows the desktop's animation setting, first with a
 * fixed settings object on a headless backend, then through the settings portal over D-Bus with
 * the Qt backend. The portal tests start a private bus, put a stub portal on it or leave it
 * without one, and give its address to makeQtPortalSettings. Answers arrive on the event loop, so
 * these tests run it through runUntil before they judge the outcome. They are skipped when no
 * private bus can be started.
 */
#include "kit/desktop/Application.hpp"
#include "kit/desktop/DesktopSettings.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/desktop/qt/QtPortalSettings.hpp"
#include "support/doubles/QtPortalSettingsStub.hpp"
#include "kit/ui/Stack.hpp"

#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/types.h>

using namespace kit;

namespace {

std::unique_ptr<Application> headlessApp()
{
    return std::make_unique<Application>(
        std::make_unique<HeadlessBackend>(std::vector<Rect>{{0, 0, 1600, 1000}}));
}

// The window is not shown; its environment can be read without that.
Window& plainWindow(Application& app, const std::string& id)
{
    WindowDescriptor d;
    d.identifier = id;
    d.contentSize = {100, 100};
    return app.makeWindow(d, [] { return EmptyView(); });
}

// A bus of our own, so the test neither needs nor disturbs a desktop session.
struct PrivateBus {
    std::string address;
    pid_t pid = 0;
    PrivateBus()
    {
        // The daemon forks into the background, so pclose returns while the bus lives on. It
        // prints its address on the first line and its process id on the second.
        FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out)
            return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out))
            address = std::string(line, std::strcspn(line, "\n"));
        if (std::fgets(line, sizeof line, out))
            pid = pid_t(std::atol(line));
        pclose(out);
    }
    ~PrivateBus()
    {
        // A pid of 0 means no daemon was recorded, and kill with 0 would signal the test's own
        // process group.
        if (pid > 0)
            kill(pid, SIGTERM);
    }
};

// Runs the Qt event loop until `done` holds or the time is up.
bool runUntil(Application& app, const std::function<bool()>& done, double seconds = 3)
{
    const double deadline = app.uptime() + seconds;
    const auto tick = app.schedule(0.01, true, [&] {
        if (done() || app.uptime() > deadline)
            app.quit(0);
    });
    app.run();
    // The repeating timer refers to this call's locals, so it must be gone before the function
    // returns.
    app.cancel(tick);
    return done();
}

std::unique_ptr<Application> qtApp()
{
    // Qt keeps referring to argc and argv while its application object lives, so they are static.
    static int argc = 1;
    static char name[] = "kit_tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<Application>(makeQtDesktopBackend(argc, argv));
}

} // namespace

TEST(MotionPreference, WindowsReduceMotionOnlyWhenTheDesktopTurnsAnimationsOff)
{
    auto app = headlessApp();
    Window& before = plainWindow(*app, "before");
    EXPECT_FALSE(before.host().environment().reduceMotion);

    auto settings = std::make_unique<FixedDesktopSettings>();
    // Kept because ownership moves to the app on the next line, while the test goes on changing
    // the setting.
    FixedDesktopSettings* fixed = settings.get();
    app->setDesktopSettings(std::move(settings));
    // Silence from the desktop means animations on.
    EXPECT_FALSE(before.host().environment().reduceMotion);

    fixed->setAnimationsEnabled(false);
    EXPECT_TRUE(before.host().environment().reduceMotion);
    // One window sees the setting change and the other is made after it, so both ways of learning
    // it are covered.
    Window& after = plainWindow(*app, "after");
    EXPECT_TRUE(after.host().environment().reduceMotion);

    fixed->setAnimationsEnabled(true);
    EXPECT_FALSE(before.host().environment().reduceMotion);
    EXPECT_FALSE(after.host().environment().reduceMotion);
}

TEST(MotionPreference, ThePortalsAnswerAndItsLaterChangesReachTheWindows)
{
    PrivateBus bus;
    if (bus.address.empty())
        GTEST_SKIP() << "dbus-daemon could not start a private bus";
    auto app = qtApp();
    QtPortalSettingsStub portal(bus.address);
    ASSERT_TRUE(portal.isServing());
    // Set before the app asks, so the first answer already says off.
    portal.set("org.gnome.desktop.interface", "enable-animations", false);

    Window& window = plainWindow(*app, "w");
    app->setDesktopSettings(makeQtPortalSettings(bus.address));
    // The question goes out without blocking; the answer arrives on the loop.
    EXPECT_FALSE(window.host().environment().reduceMotion);
    EXPECT_TRUE(runUntil(*app, [&] { return window.host().environment().reduceMotion; }));

    portal.set("org.gnome.desktop.interface", "enable-animations", true);
    EXPECT_TRUE(runUntil(*app, [&] { return !window.host().environment().reduceMotion; }));
    // A change of another setting leaves it alone.
    portal.set("org.gnome.desktop.interface", "gtk-enable-primary-paste", false);
    // The condition never holds, so the loop runs its full 0.2 seconds and gives the unrelated
    // change time to arrive.
    runUntil(
        *app, [] { return false; }, 0.2);
    EXPECT_FALSE(window.host().environment().reduceMotion);
}

TEST(MotionPreference, WithoutAPortalOnTheBusAnimationsStayOn)
{
    PrivateBus bus;
    if (bus.address.empty())
        GTEST_SKIP() << "dbus-daemon could not start a private bus";
    auto app = qtApp();
    auto settings = makeQtPortalSettings(bus.address);
    DesktopSettings* reader = settings.get();
    Window& window = plainWindow(*app, "w");
    app->setDesktopSettings(std::move(settings));
    runUntil(
        *app, [] { return false; }, 0.3);
    // No answer is told apart from an answer of true; the window treats it as animations on.
    EXPECT_FALSE(reader->animationsEnabled().has_value());
    EXPECT_FALSE(window.host().environment().reduceMotion);

    // No bus at all is the same.
    auto nowhere = makeQtPortalSettings("unix:path=/nonexistent/bus");
    EXPECT_FALSE(nowhere->animationsEnabled().has_value());
}
