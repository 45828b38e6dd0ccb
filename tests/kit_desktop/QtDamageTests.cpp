// The Qt window repaints only what changed: a real pointer moving onto one
// cell asks the widget to paint that cell's area, not the window.
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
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
using kit_stage::QtStage;

namespace {

class PaintWatcher final : public QObject {
  public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        return false;
    }
};

void runEventsFor(int milliseconds)
{
    for (int i = 0; i < milliseconds / 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

QRect toQRect(const Rect& r)
{
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

} // namespace

TEST(QtDamage, APointerOverOneCellRepaintsOnlyThatCell)
{
    QtStage stage(
        [] {
            std::vector<View> cells;
            for (int i = 0; i < 4; ++i)
                cells.push_back(Component("Cell", [i](ViewContext& ctx) {
                                    auto hovering = ctx.state<bool>("hovering", false);
                                    return Text("cell " + std::to_string(i))
                                        .frame(80, 40)
                                        .background(
                                            Shape::rectangle().fill(Color::white(hovering.get() ? 0.4 : 0.1)))
                                        .onHover([hovering](bool inside) { hovering.set(inside); })
                                        .accessibilityIdentifier("cell" + std::to_string(i));
                                }).id("cell" + std::to_string(i)));
            return HStack(cells, 12).padding(20);
        },
        {420, 200});
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    PaintWatcher watcher;
    widget->installEventFilter(&watcher);
    runEventsFor(100);
    watcher.painted = QRegion();
    watcher.paints = 0;
    runEventsFor(60);
    EXPECT_EQ(watcher.paints, 0) << "an unchanged window paints nothing";

    const QRect cell1 = toQRect(stage.byId("cell1").frame), cell3 = toQRect(stage.byId("cell3").frame);
    stage.input->move(stage.centre("cell1"));
    runEventsFor(100);
    widget->removeEventFilter(&watcher);
    ASSERT_GT(watcher.paints, 0);
    EXPECT_TRUE(watcher.painted.contains(cell1));
    EXPECT_FALSE(watcher.painted.intersects(cell3));
    EXPECT_LT(watcher.painted.boundingRect().width() * watcher.painted.boundingRect().height(),
              420 * 200 / 4);
}
