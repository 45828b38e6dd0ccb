// The Qt window repaints only what changed: a real pointer moving onto one
// cell asks the widget to paint that cell's area, not the window, nor the
// shadow of a panel under it.
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/HoverCells.hpp"
#include "kit_desktop/PaintWatcher.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kit;
using kit_stage::hoverCells;
using kit_stage::PaintWatcher;
using kit_stage::QtStage;

namespace {

void runEventsFor(int milliseconds)
{
    for (int i = 0; i < milliseconds / 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

} // namespace

TEST(QtDamage, APointerOverOneCellRepaintsOnlyThatCell)
{
    for (const bool onPanel : {false, true}) {
        SCOPED_TRACE(onPanel ? "on a faintly shadowed panel" : "bare");
        const Size size{onPanel ? 460.0 : 420.0, 200};
        QtStage stage([onPanel] { return hoverCells(onPanel); }, size);
        QWidget* widget = qt::widgetShowing(*stage.window);
        ASSERT_NE(widget, nullptr);
        PaintWatcher watcher;
        widget->installEventFilter(&watcher);
        runEventsFor(100);
        watcher.painted = QRegion();
        watcher.paints = 0;
        runEventsFor(60);
        EXPECT_EQ(watcher.paints, 0) << "an unchanged window paints nothing";

        const QRect cell1 = PaintWatcher::pixelsOf(stage.byId("cell1").frame),
                    cell3 = PaintWatcher::pixelsOf(stage.byId("cell3").frame);
        stage.input->move(stage.centre("cell1"));
        runEventsFor(100);
        widget->removeEventFilter(&watcher);
        ASSERT_GT(watcher.paints, 0);
        EXPECT_TRUE(watcher.painted.contains(cell1));
        EXPECT_FALSE(watcher.painted.intersects(cell3));
        EXPECT_LT(watcher.painted.boundingRect().width() * watcher.painted.boundingRect().height(),
                  int(size.width * size.height) / 4);
        // The cell and its antialiasing, nothing of the panel's shadow around it.
        EXPECT_TRUE(cell1.adjusted(-4, -4, 4, 4).contains(watcher.painted.boundingRect()));
    }
}
