// A window never waits on the main thread for a busy display server: while the server is still working
// through the last picture it was sent, the next paint is left for a later turn and the loop runs on; once
// the server has caught up, the paint comes.
#include "kit/desktop/qt/QtDisplayCatchUp.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/HoverCells.hpp"
#include "kit_desktop/PaintWatcher.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kit;
using kit_stage::hoverCells;
using kit_stage::PaintWatcher;
using kit_stage::QtStage;

namespace catch_up_test {

// A display server that can be held busy: a picture sent while it is held is not answered until it is let go.
struct HeldServer final : qt::QtDisplayCatchUp {
    bool holding = false;
    bool answered = true;
    int pictures = 0;
    int asked = 0;
    void sent() override
    {
        ++pictures;
        answered = !holding;
    }
    bool caughtUp() override
    {
        ++asked;
        return answered;
    }
    void letGo()
    {
        holding = false;
        answered = true;
    }
};

// Runs the loop until `done` holds; false when it never did (a guard against a hung test, not a figure).
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct ServerInPlace {
    explicit ServerInPlace(std::shared_ptr<qt::QtDisplayCatchUp> server)
    {
        qt::QtDisplayCatchUp::use(std::move(server));
    }
    ~ServerInPlace() { qt::QtDisplayCatchUp::use(nullptr); }
};

} // namespace catch_up_test

using namespace catch_up_test;

TEST(QtDisplayCatchUp, APaintWaitsForTheBusyServerInLaterTurnsAndComesWhenItCatchesUp)
{
    auto server = std::make_shared<HeldServer>();
    const ServerInPlace inPlace(server);
    QtStage stage([] { return hoverCells(false); }, {420, 80});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    PaintWatcher watcher;
    widget->installEventFilter(&watcher);
    ASSERT_TRUE(catch_up_test::runUntil([&] { return watcher.paints > 0 && server->pictures > 0; }))
        << "the first paint is followed by a question to the server; pictures " << server->pictures;

    // The server turns slow; the next picture is sent and not yet answered.
    server->holding = true;
    const int before = server->pictures;
    stage.input->move(stage.centre("cell0"));
    ASSERT_TRUE(catch_up_test::runUntil([&] { return server->pictures > before; }))
        << "a paint while the server still kept up";

    // A change now waits for the server: the loop turns and asks again, and nothing paints meanwhile.
    watcher.paints = 0;
    watcher.painted = QRegion();
    const int asked = server->asked;
    stage.input->move(stage.centre("cell1"));
    EXPECT_TRUE(catch_up_test::runUntil([&] { return server->asked >= asked + 3; }))
        << "the window asked whether the server caught up " << server->asked - asked << " times";
    EXPECT_EQ(watcher.paints, 0) << "painted over a picture the server was still busy with";

    // Caught up: the change paints.
    server->letGo();
    EXPECT_TRUE(catch_up_test::runUntil([&] {
        return watcher.painted.contains(PaintWatcher::pixelsOf(stage.byId("cell1").frame));
    })) << "the waiting change never painted; paints "
        << watcher.paints;
    widget->removeEventFilter(&watcher);
}

// On a real X server the answers come: change after change paints.
TEST(QtDisplayCatchUp, OnAnXServerEveryChangePaints)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X server on the " << QGuiApplication::platformName().toStdString() << " platform";
    ASSERT_NE(qt::QtDisplayCatchUp::shared(), nullptr) << "the X connection has a catch-up of its own";
    QtStage stage([] { return hoverCells(false); }, {420, 80});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    PaintWatcher watcher;
    widget->installEventFilter(&watcher);
    ASSERT_TRUE(catch_up_test::runUntil([&] { return watcher.paints > 0; }));
    for (int change = 0; change < 10; ++change) {
        const std::string cell = change % 2 == 0 ? "cell0" : "cell1";
        watcher.painted = QRegion();
        stage.input->move(stage.centre(cell));
        EXPECT_TRUE(catch_up_test::runUntil([&] {
            return watcher.painted.contains(PaintWatcher::pixelsOf(stage.byId(cell).frame));
        })) << "change "
            << change << " never painted";
    }
    widget->removeEventFilter(&watcher);
}
