// A window's first paint finds its backing store's memory in place: the store gets its memory before the
// window shows and a worker brings every page of it in, so the main thread's paint of the whole window
// costs it no page faults (over a thousand for a large window, each costly on some machines).
#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Stack.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QWidget>

#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace kit;
using kit_stage::QtStage;

namespace {

long faultsHere()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return long(usage.ru_minflt + usage.ru_majflt);
}

const QImage* storeImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    return store == nullptr ? nullptr : dynamic_cast<const QImage*>(store->paintDevice());
}

// How many of the image's pages are in memory.
std::size_t residentPages(const QImage& image)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image.constBits());
    const std::uintptr_t first = begin & ~(page - 1);
    const std::size_t length = begin + std::size_t(image.sizeInBytes()) - first;
    std::vector<unsigned char> in((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), length, in.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (const unsigned char flags : in)
        resident += flags & 1U;
    return resident;
}

} // namespace

TEST(QtBackingStoreReady, AWindowsFirstPaintTouchesNoFreshPagesOnTheMainThread)
{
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
    const long before = faultsHere();
    store->beginPaint(QRegion(whole));
    {
        QPainter painter(store->paintDevice());
        painter.fillRect(whole, QColor(30, 120, 200));
    }
    store->endPaint();
    const long faults = faultsHere() - before;
    EXPECT_LT(faults, pages / 10) << faults << " page faults painting a window of " << pages << " pages";
    const QImage* image = storeImage(window);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelColor(680, 430), QColor(30, 120, 200)) << "the worker changed what was painted";
}

// The program's windows do it as they show: before the loop has run once (no paint yet), the shown window's
// store is window-sized and its pages come in.
TEST(QtBackingStoreReady, AShownWindowsStoreComesInBeforeItsFirstPaint)
{
    QtStage stage{[] { return View(VStack({})); }, Size{1360, 860}};
    QWidget* widget = qt::widgetShowing(*stage.window);
    ASSERT_NE(widget, nullptr);
    const QImage* image = storeImage(*widget);
    ASSERT_NE(image, nullptr) << "the window showed without a backing store";
    EXPECT_EQ(image->size(), widget->size() * widget->devicePixelRatio());
    const std::size_t pages = (std::size_t(image->sizeInBytes()) + 4095) / 4096;
    QElapsedTimer waited;
    waited.start();
    std::size_t resident = 0;
    // Polled without running the loop: nothing paints meanwhile; the bound only guards against a hang.
    while ((resident = residentPages(*image)) + 2 < pages && waited.elapsed() < 20000)
        QThread::yieldCurrentThread();
    EXPECT_GE(resident + 2, pages) << resident << " of " << pages << " pages came in";
}
