// The main menu where the desktop has no global menu (Qt's offscreen platform, Xvfb, most desktops
// without a menu registrar): the bar takes a strip along the top of the window and the window's content
// (its views, the world beneath them, their input) lies below it instead of under the bar. Driven by real
// Qt events delivered to the window, which Qt routes to the bar or to the content by position.
#include "kit/desktop/MainMenu.hpp"
#include "kit/desktop/qt/QtMainMenu.hpp"
#include "kit/desktop/qt/QtUnderlayInput.hpp"
#include "kit/desktop/qt/QtUnderlayPresenter.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Button.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <limits>

using namespace kit;
using kit_stage::QtStage;

namespace {

constexpr double headerHeight = 40;
const QColor headerColour(200, 30, 30);

bool isHeader(QColor c)
{
    return std::abs(c.red() - headerColour.red()) <= 3 && std::abs(c.green() - headerColour.green()) <= 3 &&
           std::abs(c.blue() - headerColour.blue()) <= 3;
}

// What the underlay was handed, in the window's content points.
class RecordingUnderlay final : public UnderlayInput {
  public:
    std::vector<QPointF> presses;
    int scrolls = 0;

    void pressed(bool, double x, double y, int, const Modifiers&) override { presses.emplace_back(x, y); }
    void dragged(bool, double, double, const Modifiers&) override {}
    void released(bool, double, double, const Modifiers&) override {}
    void scrolled(double, double, bool, Phase, bool) override { ++scrolls; }
    void magnified(double, Phase) override {}
    bool keyDown(const KeyEvent&) override { return false; }
    bool keyUp(const KeyEvent&) override { return false; }
    void modifiersChanged(const Modifiers&) override {}
    void focusLost() override {}
};

// A window whose header (a full-width red button) starts at the content's top edge, with a main menu.
struct MenuStage {
    int headerPresses = 0;
    bool headerHovered = false;
    int opens = 0;
    QtStage stage{
        [this] {
            const double wide = std::numeric_limits<double>::infinity();
            const View label =
                Text("Header")
                    .frame(
                        FrameBounds{.maxWidth = wide, .minHeight = headerHeight, .maxHeight = headerHeight})
                    .background(Shape::rectangle(), Paint(Color::rgb(200 / 255.0, 30 / 255.0, 30 / 255.0)));
            return View(VStack({Button(label, [this] { ++headerPresses; })
                                    .buttonStyle(PlainButtonStyle())
                                    .onHover([this](bool on) { headerHovered = on; })
                                    .accessibilityIdentifier("header"),
                                Spacer()},
                               0));
        },
        Size{320, 240}};
    QWidget* widget = qt::widgetShowing(*stage.window);
    MainMenu menu;
    std::shared_ptr<MainMenu::Menu> file = MainMenu::makeMenu("File");
    Subscription tracking = menu.trackingBegan.subscribe([this](const MainMenu::Menu*) { ++opens; });
    std::unique_ptr<QtMainMenuHandle> bar;

    MenuStage()
    {
        MainMenu::Item fileItem;
        fileItem.title = "File";
        fileItem.submenu = file;
        menu.addItem(menu.root(), fileItem);
        MainMenu::Item open;
        open.title = "Open";
        open.action = "open:";
        menu.addItem(*file, open);
        bar = showQtMainMenu(menu, stage.window->number());
        settle();
    }
    ~MenuStage()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    QMenuBar* menuBar() const { return widget->findChild<QMenuBar*>(); }
    // The strip as the user sees it: the bar's height.
    int inset() const { return menuBar() && menuBar()->isVisible() ? menuBar()->height() : 0; }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        stage.settle();
    }
    // Where a point of the content shows on the window.
    QPointF onWindow(Point content) const { return QPointF(content.x, content.y + inset()); }
    // A click as the window system delivers it: to the window, which hands it to the widget under it.
    void clickWindowAt(QPointF p)
    {
        QWindow* window = widget->windowHandle();
        ASSERT_NE(window, nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &release);
        settle();
    }
    void moveWindowTo(QPointF p)
    {
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget->windowHandle(), &move);
        settle();
    }
    void wheelWindowAt(QPointF p)
    {
        QWheelEvent wheel(p, widget->mapToGlobal(p), QPoint(0, -20), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget->windowHandle(), &wheel);
        settle();
    }
    QImage shot()
    {
        settle();
        widget->repaint();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGBA8888);
    }
};

class QtMainMenuInWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        s = std::make_unique<MenuStage>();
        ASSERT_NE(s->widget, nullptr);
        if (s->bar->isGlobal())
            GTEST_SKIP() << "this desktop shows the bar as its global menu";
    }
    std::unique_ptr<MenuStage> s;
};

TEST_F(QtMainMenuInWindow, TheBarTakesAStripAndTheContentKeepsItsSizeBelowIt)
{
    const int inset = s->inset();
    ASSERT_NE(s->menuBar(), nullptr);
    EXPECT_GT(inset, 0);
    EXPECT_EQ(qt::contentTopInset(*s->widget), inset) << "the window widget knows its strip";
    EXPECT_EQ(s->menuBar()->geometry(), QRect(0, 0, 320, inset)) << "the strip is the bar's";
    EXPECT_EQ(s->widget->height(), 240 + inset) << "the window grew by the strip";
    EXPECT_EQ(s->stage.window->contentSize(), (Size{320, 240}));
    EXPECT_EQ(s->stage.host().size(), (Size{320, 240})) << "the views lay out in the content below the bar";

    // The user resizes the window: the content is what the strip leaves, the bar follows the width.
    s->widget->resize(400, 330);
    s->settle();
    EXPECT_EQ(s->stage.window->contentSize(), (Size{400, 330.0 - inset}));
    EXPECT_EQ(s->stage.host().size(), (Size{400, 330.0 - inset}));
    EXPECT_EQ(s->menuBar()->width(), 400);

    // The bar goes: the content takes the whole window again, at the size it had.
    s->bar.reset();
    s->settle();
    EXPECT_EQ(qt::contentTopInset(*s->widget), 0);
    EXPECT_EQ(s->widget->height(), 330 - inset);
    EXPECT_EQ(s->stage.host().size(), (Size{400, 330.0 - inset}));
}

TEST_F(QtMainMenuInWindow, AClickBelowTheBarPressesTheHeaderAndAClickOnTheBarOpensTheMenu)
{
    const Rect header = s->stage.byId("header").frame;
    EXPECT_EQ(header.y, 0) << "the header starts at the content's top edge";

    // Just below the bar the header's top rows, and its bottom rows as far below as the bar is high.
    s->clickWindowAt(s->onWindow({header.center().x, 2}));
    EXPECT_EQ(s->headerPresses, 1);
    s->clickWindowAt(s->onWindow({header.center().x, headerHeight - 3}));
    EXPECT_EQ(s->headerPresses, 2) << "the header's bottom edge is where it shows";
    s->clickWindowAt(s->onWindow({header.center().x, headerHeight + 3}));
    EXPECT_EQ(s->headerPresses, 2) << "and no further";
    EXPECT_EQ(s->opens, 0);

    // The driver speaks content points and lands in the same place.
    s->stage.click("header");
    EXPECT_EQ(s->headerPresses, 3);

    QAction* fileMenu = s->menuBar()->actions().value(0);
    ASSERT_NE(fileMenu, nullptr);
    s->clickWindowAt(QPointF(s->menuBar()->actionGeometry(fileMenu).center()));
    EXPECT_EQ(s->opens, 1) << "the bar's menu opened";
    ASSERT_NE(fileMenu->menu(), nullptr);
    EXPECT_TRUE(fileMenu->menu()->isVisible());
    EXPECT_EQ(s->headerPresses, 3) << "the click on the bar never reached the content";
}

// An '&' in a title is the user's ampersand, never Qt's mark of a chosen letter: the bar, its menu and a
// title changed later show it and name it to assistive tools as written, the key's letter not underlined.
TEST_F(QtMainMenuInWindow, AnAmpersandInATitleShowsAndReadsAsWritten)
{
    std::shared_ptr<MainMenu::Menu> phases = MainMenu::makeMenu("Focus & Rest");
    MainMenu::Item phasesItem;
    phasesItem.title = "Focus & Rest";
    phasesItem.submenu = phases;
    s->menu.addItem(s->menu.root(), phasesItem);
    MainMenu::Item start;
    start.title = "Start & end";
    start.action = "start:";
    start.shortcut = "Ctrl+R";
    MainMenu::Item& added = s->menu.addItem(*phases, start);
    s->settle();

    // What the bar and the menu draw, and what assistive tools read from them.
    const auto expectReads = [](QAction* action, const QString& expected, const char* where) {
        ASSERT_NE(action, nullptr) << where;
        EXPECT_EQ(action->iconText().section(QLatin1Char('\t'), 0, 0).toStdString(), expected.toStdString())
            << where << ": the text drawn";
        const QString shown = action->text().section(QLatin1Char('\t'), 0, 0);
        EXPECT_TRUE(QKeySequence::mnemonic(shown).isEmpty())
            << where << ": no letter is marked, but "
            << QKeySequence::mnemonic(shown).toString().toStdString();
    };
    const auto accessibleName = [](QWidget* widget, int index) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QAccessibleInterface* child = face ? face->child(index) : nullptr;
        // A menu item's name carries its key after a tab.
        return child ? child->text(QAccessible::Name).section(QLatin1Char('\t'), 0, 0).toStdString()
                     : std::string();
    };
    QAction* bar = s->menuBar()->actions().value(1);
    expectReads(bar, "Focus & Rest", "the bar");
    EXPECT_EQ(accessibleName(s->menuBar(), 1), "Focus & Rest");
    ASSERT_NE(bar->menu(), nullptr);
    QAction* item = bar->menu()->actions().value(0);
    expectReads(item, "Start & end", "the menu");
    EXPECT_EQ(accessibleName(bar->menu(), 0), "Start & end");

    added.title = "Rest & return";
    s->menu.titlesChanged();
    s->settle();
    expectReads(bar->menu()->actions().value(0), "Rest & return", "a changed title");
    EXPECT_EQ(accessibleName(bar->menu(), 0), "Rest & return");
}

TEST_F(QtMainMenuInWindow, ThePointerMovingUpOntoTheBarLeavesTheContent)
{
    s->moveWindowTo(s->onWindow({200, 10}));
    EXPECT_TRUE(s->headerHovered);
    s->moveWindowTo(QPointF(200, s->inset() / 2.0));
    EXPECT_FALSE(s->headerHovered) << "the header is no longer under the pointer";
}

TEST_F(QtMainMenuInWindow, TheHeaderIsPaintedWholeBelowTheBar)
{
    const QImage shot = s->shot();
    const int inset = s->inset();
    const double ratio = double(shot.width()) / s->widget->width();
    const auto at = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    // Off the button's title, at the left edge of the header.
    EXPECT_FALSE(isHeader(at(4, inset - 1))) << "the bar's own ground above the content";
    EXPECT_TRUE(isHeader(at(4, inset))) << "the header's top row shows right under the bar";
    EXPECT_TRUE(isHeader(at(4, inset + int(headerHeight) - 1))) << "and its bottom row";
    EXPECT_FALSE(isHeader(at(4, inset + int(headerHeight) + 1)));
}

TEST_F(QtMainMenuInWindow, TheUnderlayLiesAlignedWithTheContentAndTakesItsInputInContentPoints)
{
    const int inset = s->inset();
    auto presenter = makeQtUnderlayPresenter(*s->stage.window);
    ASSERT_TRUE(presenter);
    UnderlayOverlay overlay;
    overlay.labels.push_back({"abc", UnderlayOverlay::Style::caption, Rect{20, 100, 60, 18}});
    presenter->showOverlay(overlay);
    const QImage world = qt::worldFrame(*s->widget);
    EXPECT_EQ(world.size() / world.devicePixelRatio(), QSize(320, 240)) << "the picture covers the content";

    const QImage shot = s->shot();
    const double ratio = double(shot.width()) / s->widget->width();
    const auto litIn = [&](QRect area) {
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                lit += shot.pixelColor(int(x * ratio), int(y * ratio)).lightness() > 128 ? 1 : 0;
        return lit;
    };
    EXPECT_GT(litIn(QRect(20, 100 + inset, 60, 18)), 5) << "the caption shows where the content puts it";
    EXPECT_EQ(litIn(QRect(20, 100 + inset - 30, 60, 28)), 0) << "not shifted up under the bar's height";

    RecordingUnderlay underlay;
    const auto input = installQtUnderlayInput(*s->stage.window, underlay);
    ASSERT_TRUE(input);
    s->clickWindowAt(s->onWindow({200, 150}));
    ASSERT_EQ(underlay.presses.size(), 1u);
    EXPECT_EQ(underlay.presses[0], QPointF(200, 150)) << "the world hears content points";

    const Point header = s->stage.centre("header");
    s->clickWindowAt(s->onWindow({header.x, 2}));
    EXPECT_EQ(underlay.presses.size(), 1u) << "the header's top rows keep their clicks";
    EXPECT_EQ(s->headerPresses, 1);

    s->wheelWindowAt(s->onWindow({header.x, 2}));
    EXPECT_EQ(underlay.scrolls, 0) << "a wheel over the header is the interface's";
    s->wheelWindowAt(s->onWindow({200, 150}));
    EXPECT_EQ(underlay.scrolls, 1);
}

} // namespace

TEST_F(QtMainMenuInWindow, AssistiveToolsFindTheHeaderWhereItShowsBelowTheBar)
{
    const int inset = s->inset();
    ASSERT_GT(inset, 0);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(s->widget);
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* header = nullptr;
    for (int i = 0; i < window->childCount() && header == nullptr; ++i)
        if (QAccessibleInterface* child = window->child(i); child && child->role() == QAccessible::Button)
            header = child;
    ASSERT_NE(header, nullptr);
    const QPoint origin = s->widget->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(header->rect().top(), origin.y() + inset) << "the reported frame is where the header shows";
    EXPECT_EQ(header->rect().height(), int(headerHeight));

    const QPoint justBelowTheBar = origin + QPoint(4, inset + 1);
    EXPECT_EQ(window->childAt(justBelowTheBar.x(), justBelowTheBar.y()), header);
    const QPoint pastTheHeader = origin + QPoint(4, inset + int(headerHeight) + 2);
    EXPECT_EQ(window->childAt(pastTheHeader.x(), pastTheHeader.y()), nullptr);
}
