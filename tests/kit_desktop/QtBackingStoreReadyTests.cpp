// A window's first paint finds its backing store's memory in place: the store gets its memory before the
// window shows and a worker brings every page of it in, so the main thread's paint of the whole window
// costs it no page faults (over a thousand for a large window, each costly on some machines).
#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtPagesIn.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Stack.hpp"
#include "helpers/QtEventWait.hpp"
#include "helpers/ResidentPages.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <vector>

using namespace kit;
using kit_stage::QtStage;

namespace {

const QImage* storeImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    return store == nullptr ? nullptr : dynamic_cast<const QImage*>(store->paintDevice());
}

// Whether this kernel brings pages in untouched; where it cannot, a window's first paint faults them in as
// it always did, and there is nothing here to test.
bool pagesComeInUntouched()
{
    std::vector<unsigned char> probe(1 << 16);
    return qt::bringPagesIn(probe.data(), probe.size());
}

} // namespace

TEST(QtBackingStoreReady, AWindowsFirstPaintTouchesNoFreshPagesOnTheMainThread)
{
    if (!pagesComeInUntouched())
        GTEST_SKIP() << "this kernel cannot bring pages in without touching them";
    QWidget window;
    window.resize(1360, 860);
    qt::QtBackingStoreReady ready;
    ready.prepare(window);
    ready.wait();
    QBackingStore* store = window.backingStore();
    ASSERT_NE(store, nullptr) << "the window has no backing store before it shows";
    EXPECT_EQ(store->size(), window.size());
    const QRect whole(QPoint(0, 0), window.size());
    const long pages = long(whole.width()) * whole.height() * 4 / 4096;

    // The paint a first show makes: the whole window, here on the main thread.
    const long before = sorelle_test::pageFaultsHere();
    store->beginPaint(QRegion(whole));
    {
        QPainter painter(store->paintDevice());
        painter.fillRect(whole, QColor(30, 120, 200));
    }
    store->endPaint();
    const long faults = sorelle_test::pageFaultsHere() - before;
    EXPECT_LT(faults, pages / 10) << faults << " page faults painting a window of " << pages << " pages";
    const QImage* image = storeImage(window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelColor(680, 430), QColor(30, 120, 200)) << "the worker changed what was painted";
}

// The program's windows do it as they show: before the loop has run once (no paint yet), the shown window's
// store is window-sized and its pages come in.
TEST(QtBackingStoreReady, AShownWindowsStoreComesInBeforeItsFirstPaint)
{
    if (!pagesComeInUntouched())
        GTEST_SKIP() << "this kernel cannot bring pages in without touching them";
    QtStage stage{[] { return View(VStack({})); }, Size{1360, 860}};
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    const QImage* image = storeImage(*widget);
    ASSERT_NE(image, nullptr) << "the window showed without a backing store";
    EXPECT_EQ(image->size(), widget->size() * widget->devicePixelRatio());
    const auto bytes = std::size_t(image->sizeInBytes());
    QElapsedTimer waited;
    waited.start();
    double resident = 0;
    // Polled without running the loop: nothing paints meanwhile; the bound only guards against a hang.
    while ((resident = sorelle_test::residentShare(image->constBits(), bytes)) < 1 &&
           waited.elapsed() < 20000)
        QThread::yieldCurrentThread();
    EXPECT_EQ(resident, 1) << resident * 100 << " % of the store's pages came in";
}

// A window the desktop resizes as it shows (a restored maximised state) gets a new store at its first paint
// and the old one's memory goes, maybe while the worker still brings its pages in. The window keeps working
// and the worker touches no freed memory. A large window gives the worker long enough to be caught at it.
TEST(QtBackingStoreReady, AWindowResizedAsItShowsPaintsIntoItsNewStore)
{
    for (int round = 0; round < 6; ++round) {
        QWidget window;
        window.resize(3840, 2400);
        qt::QtBackingStoreReady ready;
        ready.prepare(window);
        window.show();
        window.resize(3600 + 16 * round, 2200);
        window.repaint();
        QBackingStore* store = window.backingStore();
        ASSERT_NE(store, nullptr);
        // The new store comes with the first paint, once the X server has shown the window: on a loaded
        // machine that is long after any fixed count of turns of a loop with nothing to do.
        sorelle_test::processUntil([&] { return store->size() == window.size(); });
        EXPECT_EQ(store->size(), window.size()) << "round " << round;
        ready.wait();
    }
}
