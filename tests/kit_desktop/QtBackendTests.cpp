// The real backend under the offscreen platform: timers that end themselves,
// windows whose parents go first, frame timers that sleep while nobody sees,
// and a window's first paint that lets the loop turn before its views draw.
#include "kit/desktop/Application.hpp"
#include "kit/desktop/ResponsivenessProbe.hpp"
#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/CanvasView.hpp"
#include "kit/ui/Stack.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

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

// The responsiveness probe is the program's to ask for, from the environment it was handed: the backend reads
// none of the program's variables, so a backend made where the process has the probe's variable set starts
// nothing.
TEST(QtDesktopBackend, ReadsNoneOfTheProgramsVariables)
{
    setenv("VELMORA_RESPONSIVENESS_LOG", "1", 1);
    const auto app = qtApplication();
    unsetenv("VELMORA_RESPONSIVENESS_LOG");
    EXPECT_EQ(ResponsivenessProbe::active(), nullptr);
}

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

// A world window's first paint puts fresh memory under the whole window; with the views' first layout
// (their text's fonts loaded on this thread) in the same turn, the start's longest stall of the main loop
// was both. The first paint puts down what lies beneath the views only, the loop turns (timers due
// meanwhile run), and the views draw after; what then shows is the views.
TEST(QtDesktopBackend, AWindowsFirstPaintLetsTheLoopTurnBeforeItsViewsDraw)
{
    auto app = qtApplication();
    int ticks = 0, paints = 0, ticksAtFirstPaint = -1, paintsAtFirstDraw = -1, ticksAtFirstDraw = -1;
    WindowDescriptor d;
    d.identifier = "world";
    d.contentSize = {200, 120};
    Window& w = app->makeWindow(d, [&] {
        return CanvasView([&](Canvas& canvas, const Rect& frame, double) {
            if (paintsAtFirstDraw < 0) {
                paintsAtFirstDraw = paints;
                ticksAtFirstDraw = ticks;
            }
            canvas.fill(Path::rect(frame), Color::rgb(0.9, 0.1, 0.1), frame, FillRule::nonZero);
        });
    });
    QWidget* widget = qt::widgetShowing(w);
    ASSERT_NE(widget, nullptr);
    const auto world = makeQtUnderlayPresenter(w);
    ASSERT_TRUE(world);
    struct PaintWatch final : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (++paints == 1)
            ticksAtFirstPaint = ticks;
    };
    widget->installEventFilter(&watch);
    // Runs on every turn of the loop, as the main loop's other timers would.
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] { ++ticks; });
    everyTurn.start(0);

    w.show();
    ASSERT_TRUE(spinUntil([&] { return paintsAtFirstDraw >= 0; })) << "the views never drew";
    EXPECT_GE(paintsAtFirstDraw, 2) << "the views drew in the window's first paint";
    EXPECT_GT(ticksAtFirstDraw, ticksAtFirstPaint)
        << "the loop did not turn between the first paint and the views";
    widget->removeEventFilter(&watch);

    const QImage shown = widget->grab().toImage();
    const QRect content = qt::contentArea(*widget);
    const QRgb middle = shown.pixel(content.center());
    EXPECT_GT(qRed(middle), 200);
    EXPECT_LT(qGreen(middle), 60) << "the window shows no views after they drew";
}

// The program lets go of its drawing caches once it is quiet after a large surface closed. Layouts of text
// no view shows any more (a closed sheet's paragraphs) are such a cache too: kept, a day of sheets leaves
// megabytes of them behind.
TEST(QtDesktopBackend, LettingGoOfTheDrawingCachesLetsGoOfLayoutsOfTextNoLongerShown)
{
    if (!MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    auto app = qtApplication();
    const auto engine = Graphics::textEngine();
    TextStyle style;
    style.font = Font::system(13);
    const auto paragraph = [](int line) {
        return "第 " + std::to_string(line) + " 行：一段设置的说明文字，写得够长，到窄处就折到下一行去。";
    };
    // Fonts and glyphs the paragraphs need are loaded once, before the count starts: those stay.
    engine->layout(paragraph(1234567890), style, 220, std::nullopt);
    const auto before = static_cast<std::ptrdiff_t>(MemoryArenas::bytesInUse());
    for (int line = 0; line < 800; ++line) {
        engine->layout(paragraph(line), style, 220, std::nullopt);
    }
    const auto shaped = static_cast<std::ptrdiff_t>(MemoryArenas::bytesInUse()) - before;
    ASSERT_GT(shaped, 1'000'000) << "the paragraphs' layouts were not kept: nothing to let go of";

    app->releaseDrawingCaches();
    const auto kept = static_cast<std::ptrdiff_t>(MemoryArenas::bytesInUse()) - before;
    EXPECT_LT(kept, shaped / 4) << kept / 1e6 << " of " << shaped / 1e6
                                << " MB of layouts nothing shows stayed after the caches were let go";
    // Shaping goes on as before.
    const auto again = engine->layout(paragraph(3), style, 220, std::nullopt);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->size.height, 20) << "the paragraph no longer wraps";
}
