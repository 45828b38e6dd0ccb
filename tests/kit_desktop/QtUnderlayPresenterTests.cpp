// What a window shows beneath its interface besides the world's frames: caption plates, the boundary and
// failure texts, the click ring that fades by itself and the first picture's fade. Runs on Qt's offscreen
// platform with pictures handed in as the world's read-back hands them.
#include "kit/desktop/qt/QtPictureStore.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Stack.hpp"
#include "helpers/ResidentPages.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace kit;
using kit_stage::QtStage;

namespace {

const QColor backdrop = QColor::fromRgbF(0.031f, 0.061f, 0.087f);

bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

struct UnderlayStage {
    QtStage stage{[] { return View(VStack({})); }, Size{320, 240}};
    QWidget* widget = qt::widgetShowing(*stage.window);
    std::shared_ptr<UnderlayPresenter> presenter = makeQtUnderlayPresenter(*stage.window);

    // The picture beneath the interface, in device pixels at scale 1.
    QImage underlay() const { return qt::worldFrame(*widget).convertToFormat(QImage::Format_RGBA8888); }
    // The backdrop's colour where nothing is drawn over it.
    QColor at(int x, int y) const
    {
        const QImage image = underlay();
        return image.valid(x, y) ? image.pixelColor(x, y) : backdrop;
    }
    // Light pixels (text) inside the rectangle.
    int litIn(const QRect& area) const
    {
        const QImage image = underlay();
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                lit += image.valid(x, y) && image.pixelColor(x, y).lightness() > 128 ? 1 : 0;
            }
        }
        return lit;
    }
    void wait(int milliseconds)
    {
        for (int i = 0; i < milliseconds / 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
};

TEST(QtUnderlayPresenter, CaptionPlatesAndNoticesAreDrawnWhereTheOverlaySaysAndGoWithIt)
{
    UnderlayStage s;
    ASSERT_TRUE(s.presenter);
    EXPECT_TRUE(s.underlay().isNull()) << "nothing before a frame or an overlay";

    UnderlayOverlay overlay;
    overlay.labels.push_back({"abc", UnderlayOverlay::Style::caption, Rect{20, 30, 60, 18}});
    s.presenter->showOverlay(overlay);
    ASSERT_FALSE(s.underlay().isNull());
    EXPECT_GT(s.litIn(QRect(20, 30, 60, 18)), 5) << "the caption's light text on its plate";
    EXPECT_EQ(s.litIn(QRect(0, 0, 320, 29)), 0) << "nothing above it";
    EXPECT_TRUE(near(s.at(200, 200), backdrop)) << "elsewhere the sea's background";

    overlay.labels = {{"前方是岛岸或建筑", UnderlayOverlay::Style::notice, Rect{48, 0, 224, 176}}};
    s.presenter->showOverlay(overlay);
    EXPECT_EQ(s.litIn(QRect(20, 30, 60, 18)), 0) << "the caption went";
    EXPECT_GT(s.litIn(QRect(48, 150, 224, 26)), 10) << "white text along the notice's bottom edge";
    EXPECT_EQ(s.litIn(QRect(48, 0, 224, 140)), 0) << "kept to the bottom edge";
}

TEST(QtUnderlayPresenter, TheClickRingFadesAwayByItself)
{
    UnderlayStage s;
    s.presenter->acknowledge({100, 100});
    const QColor ring = s.at(112, 100); // on the circle of radius 12
    EXPECT_FALSE(near(ring, backdrop, 8)) << "the ring shows at once";
    s.wait(900);
    EXPECT_TRUE(near(s.at(112, 100), backdrop, 2)) << "gone after 0.7 s";
}

// A picture read back for the window's size before a resize reaches the window after it. Presenting it
// keeps it as it came (a filtered rescale of a whole picture there held the main thread for tens of
// milliseconds after each resize); the window fits it when it paints, with the caption layer too, so
// the picture still fills the window: its left half on the left, its right half on the right.
TEST(QtUnderlayPresenter, APictureOfTheOldSizeIsKeptAsItCameAndFilledIntoTheWindowWhenPainted)
{
    struct Row {
        const char* name;
        bool withCaption;
    };
    for (const Row& row : {Row{"the picture alone", false}, Row{"under a caption", true}}) {
        SCOPED_TRACE(row.name);
        UnderlayStage s;
        const QColor left(220, 30, 30), right(30, 30, 220);
        QImage old(480, 360, QImage::Format_RGBA8888);
        old.fill(left);
        for (int y = 0; y < old.height(); ++y) {
            for (int x = old.width() / 2; x < old.width(); ++x) {
                old.setPixelColor(x, y, right);
            }
        }
        if (row.withCaption) {
            UnderlayOverlay overlay;
            overlay.labels.push_back({"abc", UnderlayOverlay::Style::caption, Rect{20, 200, 60, 18}});
            s.presenter->showOverlay(overlay);
        }
        s.presenter->present(old.constBits(), std::uint32_t(old.width()), std::uint32_t(old.height()),
                             std::size_t(old.bytesPerLine()));
        if (!row.withCaption) {
            EXPECT_EQ(qt::worldFrame(*s.widget).size(), old.size()) << "kept unscaled until painted";
        }
        const QImage shown = s.widget->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(shown.size(), QSize(320, 240));
        for (const QPoint at : {QPoint(4, 4), QPoint(80, 120), QPoint(150, 235)}) {
            EXPECT_TRUE(near(shown.pixelColor(at), left, 8)) << at.x() << "," << at.y();
        }
        for (const QPoint at : {QPoint(170, 4), QPoint(240, 120), QPoint(315, 235)}) {
            EXPECT_TRUE(near(shown.pixelColor(at), right, 8)) << at.x() << "," << at.y();
        }
        if (row.withCaption) {
            EXPECT_GT(s.litIn(QRect(20, 200, 60, 18)), 5) << "the caption over the fitted picture";
        }
    }
}

// A world drawn at half the window's pixels per side (a software rasteriser) comes at a quarter of the
// window's size every frame: it is shown stretched over the whole window, and frame after frame it lands in
// the same memory instead of a copy made anew for each.
TEST(QtUnderlayPresenter, AHalfScalePictureFillsTheWindowAndFrameAfterFrameLandsInTheSameMemory)
{
    UnderlayStage s;
    const uchar* kept = nullptr;
    for (const QColor colour : {QColor(220, 30, 30), QColor(30, 30, 220)}) {
        SCOPED_TRACE(colour.name().toStdString());
        QImage half(160, 120, QImage::Format_RGBA8888);
        half.fill(colour);
        s.presenter->present(half.constBits(), std::uint32_t(half.width()), std::uint32_t(half.height()),
                             std::size_t(half.bytesPerLine()));
        const QImage frame = qt::worldFrame(*s.widget);
        EXPECT_EQ(frame.size(), half.size()) << "kept at the drawn pixels until painted";
        if (kept != nullptr) {
            EXPECT_EQ(frame.constBits(), kept) << "the second frame was copied into new memory";
        }
        kept = frame.constBits();
        const QImage shown = s.widget->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(shown.size(), QSize(320, 240));
        for (const QPoint at : {QPoint(2, 2), QPoint(160, 120), QPoint(317, 237), QPoint(2, 237)}) {
            EXPECT_TRUE(near(shown.pixelColor(at), colour, 8)) << at.x() << "," << at.y();
        }
    }
}

// Memory for the world's pictures is made ready beside the main thread: a picture copied into it there
// touches no fresh pages (over a thousand for a window-sized picture, each costly on some machines, in the
// middle of the start). What does not fit is left to the caller.
TEST(QtPictureStore, APictureCopiedInTouchesNoFreshPagesOnTheMainThread)
{
    const QSize window(1360, 860);
    qt::QtPictureStore store(std::size_t(window.width()) * std::size_t(window.height()) * 4);
    QImage picture(window, QImage::Format_RGBA8888);
    picture.fill(QColor(30, 120, 200));
    QImage image;
    // Made on a thread of its own; the window's first picture comes seconds after it shows.
    QElapsedTimer waited;
    waited.start();
    while ((image = store.image(window, QImage::Format_RGBA8888)).isNull() && waited.elapsed() < 20000) {
        QThread::yieldCurrentThread();
    }
    ASSERT_FALSE(image.isNull()) << "the store never became ready";
    const long pages = long(picture.sizeInBytes() / 4096);
    const long before = sorelle_test::pageFaultsHere();
    for (int y = 0; y < window.height(); ++y) {
        std::memcpy(image.scanLine(y), picture.constScanLine(y), std::size_t(picture.bytesPerLine()));
    }
    const long faults = sorelle_test::pageFaultsHere() - before;
    // A fresh image faults every page here; an address sanitizer's shadow of the store (an eighth of its
    // pages) is still first read on this thread.
    EXPECT_LT(faults, pages / 4) << faults << " page faults for a picture of " << pages << " pages";
    EXPECT_EQ(image.pixelColor(680, 430), QColor(30, 120, 200));
    EXPECT_FALSE(store.image(QSize(320, 200), QImage::Format_RGBA8888).isNull()) << "a smaller picture fits";
    EXPECT_TRUE(store.image(QSize(1400, 900), QImage::Format_RGBA8888).isNull()) << "a larger one does not";
}

// The presenter keeps pictures of any size: the window's own (in the made-ready memory) and a larger one
// (a window grown since) in memory of its own.
TEST(QtUnderlayPresenter, PicturesOfTheWindowsSizeAndLargerAreBothKept)
{
    QtStage stage{[] { return View(VStack({})); }, Size{640, 400}};
    QWidget* widget = qt::widgetShowing(*stage.window);
    const std::shared_ptr<UnderlayPresenter> presenter = makeQtUnderlayPresenter(*stage.window);
    for (const QSize size : {QSize(640, 400), QSize(700, 450), QSize(320, 200)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        QImage picture(size, QImage::Format_RGBA8888);
        picture.fill(QColor(200, 40, size.width() / 4));
        presenter->present(picture.constBits(), std::uint32_t(size.width()), std::uint32_t(size.height()),
                           std::size_t(picture.bytesPerLine()));
        const QImage frame = qt::worldFrame(*widget);
        ASSERT_EQ(frame.size(), size);
        EXPECT_EQ(frame.pixelColor(size.width() - 1, size.height() - 1), picture.pixelColor(0, 0));
    }
}

// The first picture rises out of the sea's background. The window paints the fade itself from the picture
// as it came (here a quarter of the window's pixels): a faded full-window copy composed for each step of the
// fade held the main thread for tens of milliseconds just as the world first showed.
TEST(QtUnderlayPresenter, TheFirstPictureRisesOutOfTheBackdropWithoutAFullWindowCopy)
{
    UnderlayStage s;
    const QColor sea(30, 200, 90);
    const auto shows = [&](QColor colour) {
        const QImage shown = s.widget->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
        int matching = 0;
        for (const QPoint at : {QPoint(2, 2), QPoint(160, 120), QPoint(317, 237), QPoint(2, 237)}) {
            matching += near(shown.pixelColor(at), colour, 4) ? 1 : 0;
        }
        return matching == 4;
    };
    s.presenter->fadeIn(3600, 1); // an hour's delay: nothing rises during the test
    EXPECT_TRUE(shows(backdrop)) << "the background while no picture came yet";

    QImage half(160, 120, QImage::Format_RGBA8888);
    half.fill(sea);
    s.presenter->present(half.constBits(), std::uint32_t(half.width()), std::uint32_t(half.height()),
                         std::size_t(half.bytesPerLine()));
    EXPECT_EQ(qt::worldFrame(*s.widget).size(), half.size())
        << "a full-window copy was composed for the fade";
    EXPECT_TRUE(shows(backdrop)) << "the picture has not begun to rise";

    s.presenter->fadeIn(0, 0.001);
    for (int turn = 0; turn < 10000 && !shows(sea); ++turn) {
        s.wait(10);
    }
    EXPECT_TRUE(shows(sea)) << "the risen picture over the whole window";
    EXPECT_EQ(qt::worldFrame(*s.widget).size(), half.size()) << "still the picture as it came";
}

TEST(QtUnderlayPresenter, CaptionsAreMeasuredInTheirFontAndTheViewIsDescribed)
{
    UnderlayStage s;
    const Size short_ = s.presenter->measureCaption("5/3");
    const Size long_ = s.presenter->measureCaption("5/3 · 25 分钟");
    EXPECT_GT(short_.width, 0);
    EXPECT_GT(long_.width, short_.width);
    EXPECT_GT(short_.height, 8);
    EXPECT_LT(short_.height, 24) << "an 11-point caption";

    s.presenter->describe("海洋星球。");
    EXPECT_EQ(s.widget->accessibleDescription(), QString::fromUtf8("海洋星球。"));
}

} // namespace
