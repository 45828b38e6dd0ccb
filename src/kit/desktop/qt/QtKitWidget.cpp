#include "kit/desktop/qt/QtKitWidget.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtAccessibleView.hpp"
#include "kit/desktop/qt/QtCursor.hpp"
#include "kit/desktop/qt/QtDisplayCatchUp.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Pasteboard.hpp"
#include "kit/ui/ViewHost.hpp"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMetaObject>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <cmath>
#include <memory>
#include <string>

namespace kit::qt {
namespace {

// The system clipboard, for the text fields of every window.
class QtPasteboard final : public Pasteboard {
  public:
    std::string text() const override { return QGuiApplication::clipboard()->text().toStdString(); }
    void setText(const std::string& text) override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

} // namespace

QtKitWidget::QtKitWidget(Window& w, QWidget* parent) : QWidget(parent), window_(w)
{
    setMouseTracking(true);
    // Lets the window's GPU context (QtGpuContext) find the widget that shows it.
    setProperty("kitWindowNumber", w.number());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Input methods serve the widget only while one of its text views has the keys (see syncInputMethod).
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Told after the move once the host is done with it: focus also moves while a view is built.
    w.host().setFocusObserver({[this] { inputMethodFocusWillMove(); },
                               [this] {
                                   QMetaObject::invokeMethod(
                                       this, [this] { syncInputMethod(); }, Qt::QueuedConnection);
                               }});
    w.host().setPasteboard(std::make_shared<QtPasteboard>());
    exportAccessibility(*this, w.host());
    w.host().setCursorObserver([this](CursorShape shape) { setCursor(Qt::CursorShape(toQtCursor(shape))); });
    w.host().setURLOpener(
        [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); });
    applyMinimumSize();
    // Panels are tool windows; anything above the normal level stays on top.
    // A parent makes the window transient for it (kept above it, closed
    // with it); a sheet also blocks input to its parent while it shows.
    Qt::WindowFlags flags = Qt::Window;
    if (w.kind() == WindowKind::panel)
        flags = Qt::Tool;
    if (w.kind() == WindowKind::sheet)
        flags = Qt::Dialog;
    if (w.level() != WindowLevel::normal)
        flags |= Qt::WindowStaysOnTopHint;
    // A pop-up menu (the status item's) is a frameless popup: Qt closes it on a click outside.
    if (w.level() == WindowLevel::popUpMenu)
        flags = Qt::Popup | Qt::FramelessWindowHint;
    setWindowFlags(flags);
    if (w.kind() == WindowKind::sheet && parent)
        setWindowModality(Qt::WindowModal);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(w.background()));
    setPalette(pal);
    setAutoFillBackground(false);
    viewsTurn_.setSingleShot(true);
    viewsTurn_.setInterval(0);
    QObject::connect(&viewsTurn_, &QTimer::timeout, [this] {
        viewsShown_ = true;
        update();
    });
    catchUpTurn_.setSingleShot(true);
    catchUpTurn_.setInterval(1);
    catchUpTurn_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&catchUpTurn_, &QTimer::timeout, [this] {
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    // The display link: a frame only when the content asks for one, and only while the window can be
    // seen (shown, not minimised, exposed); a hidden window wakes nobody.
    frames_.setObjectName(QStringLiteral("kitFrameTimer"));
    frames_.setInterval(16);
    QObject::connect(&frames_, &QTimer::timeout, [this] {
        if (window_.host().needsFrame()) {
            updateDamage(*this, window_.host());
            syncInputMethod(); // a caret or text the program changed
        }
    });
}

WindowStates QtKitWidget::states() const
{
    return window_.states();
}

void QtKitWidget::applyFrame(const Rect& f)
{
    const int inset = contentTopInset(*this);
    applyingFrame_ = true;
    setGeometry(int(std::lround(f.x)), int(std::lround(f.y)) - inset, int(std::lround(f.width)),
                int(std::lround(f.height)) + inset);
    applyingFrame_ = false;
}

void QtKitWidget::detach()
{
    window_.host().setFocusObserver({});
    detached_ = true;
    frames_.stop();
    withdrawAccessibility(*this);
    setProperty("kitWindowNumber", -1);
    if (QWindow* handle = windowHandle())
        handle->removeEventFilter(this);
}

void QtKitWidget::nativeWindowGone()
{
    if (detached_)
        return;
    const bool shown = isVisible();
    if (shown)
        hide();
    if (QWindow* handle = windowHandle())
        handle->destroy();
    if (shown && !window_.userRequestedClose() && !detached_ && window_.isVisible())
        show();
}

void QtKitWidget::paintEvent(QPaintEvent* e)
{
    noteSent();
    // A new world window's first paint touches fresh memory under all of it; the views' first layout
    // (their fonts loaded on this thread) waits for a later turn of the loop, so the two are not one
    // long stall. Until then the window shows what lies beneath its views.
    if (!viewsShown_ && showsWorld(*this)) {
        if (!viewsTurn_.isActive())
            viewsTurn_.start();
        QPainter p(this);
        p.setClipRegion(e->region());
        paintBeneathViews(p, e->rect(), contentArea(*this));
        return;
    }
    // A paint the frame timer did not schedule (exposure, a resize) first
    // records the present moment, asking for whatever else changed.
    if (!window_.host().hasRecordedFrame())
        updateDamage(*this, window_.host());
    QPainter p(this);
    const QRect area = e->rect();
    p.setClipRegion(e->region());
    const QRect content = contentArea(*this);
    paintBeneathViews(p, area, content);
    // The views draw in content points, below the strip the widget keeps on top, and never into it.
    p.setClipRect(content, Qt::IntersectClip);
    p.translate(content.topLeft());
    const QRect drawn = area.translated(-content.topLeft());
    QtCanvas canvas(p, &pool_);
    window_.host().drawRegion(
        canvas, {double(drawn.x()), double(drawn.y()), double(drawn.width()), double(drawn.height())});
}

// The world its GPU context presented lies beneath the interface, in this one surface; the window's
// background elsewhere.
void QtKitWidget::paintBeneathViews(QPainter& p, const QRect& area, const QRect& content)
{
    const QImage world = worldFrame(*this);
    const QColor backdrop = worldBackdrop(*this);
    if (world.isNull() && !backdrop.isValid()) {
        p.fillRect(area, toQColor(window_.background()));
        return;
    }
    p.fillRect(area.intersected(QRect(0, 0, width(), content.top())), toQColor(window_.background()));
    // A world still fading in rises out of its backdrop here, straight from the frame as presented.
    if (backdrop.isValid())
        p.fillRect(area.intersected(content), backdrop);
    if (world.isNull())
        return;
    // A frame presented before a resize keeps its proportions (and is scaled smoothly) until the next.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(worldOpacity(*this));
    p.drawImage(QRectF(content), world, fillingSource(QSizeF(world.size()), QSizeF(content.size())));
    p.restore();
}

void QtKitWidget::closeEvent(QCloseEvent* e)
{
    if (window_.userRequestedClose())
        e->accept();
    else
        e->ignore();
}

bool QtKitWidget::event(QEvent* e)
{
    if (detached_)
        return e->type() == QEvent::DeferredDelete ? QWidget::event(e) : true;
    if (e->type() == QEvent::UpdateRequest && !displayCaughtUp())
        return true;
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate)
        window_.peerKeyChanged(e->type() == QEvent::WindowActivate);
    if (e->type() == QEvent::WindowStateChange)
        window_.peerMinimizedChanged(isMinimized());
    if (e->type() == QEvent::Show) {
        // Qt's X11 window turns unexposed when a VisibilityNotify says others cover it completely.
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
    }
    if (e->type() == QEvent::Show || e->type() == QEvent::Hide || e->type() == QEvent::WindowStateChange) {
        const bool handled = QWidget::event(e);
        updateFrameTimer();
        return handled;
    }
    if (e->type() == QEvent::NativeGesture) {
        // A touchpad pinch, where the platform reports one.
        auto* gesture = static_cast<QNativeGestureEvent*>(e);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            window_.host().magnified(point(gesture->position()), gesture->value());
        }
        return true;
    }
    if (e->type() == QEvent::DynamicPropertyChange)
        insetMaybeChanged();
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (auto tip = window_.host().tooltipAt(point(QPointF(help->pos()))))
            QToolTip::showText(help->globalPos(), QString::fromStdString(*tip), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

bool QtKitWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (detached_)
        return false;
    if (e->type() == QEvent::Expose && watched == windowHandle()) {
        window_.peerOcclusionChanged(isVisible() && !windowHandle()->isExposed());
        updateFrameTimer();
    }
    return QWidget::eventFilter(watched, e);
}

// The picture this paint makes is sent when the paint is over; the server is asked to answer once it
// is through with it, from the next turn (after the sending).
void QtKitWidget::noteSent()
{
    if (sentNoted_)
        return;
    sentNoted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sentNoted_ = false;
            if (QtDisplayCatchUp* display = QtDisplayCatchUp::shared())
                display->sent();
        },
        Qt::QueuedConnection);
}

// A paint begins by waiting for the server to be through with the last picture: while it is not,
// the paint is left for a later turn and the loop runs on meanwhile.
bool QtKitWidget::displayCaughtUp()
{
    QtDisplayCatchUp* display = QtDisplayCatchUp::shared();
    if (display == nullptr || display->caughtUp())
        return true;
    if (!catchUpTurn_.isActive())
        catchUpTurn_.start();
    return false;
}

// Runs the frame timer only while a frame could be seen. A window that becomes visible again is painted
// whole by its exposure, so no frame is lost by the pause.
void QtKitWidget::updateFrameTimer()
{
    const QWindow* handle = windowHandle();
    const bool seen = !detached_ && isVisible() && !isMinimized() && handle && handle->isExposed();
    if (seen && !frames_.isActive())
        frames_.start();
    else if (!seen && frames_.isActive())
        frames_.stop();
}

void QtKitWidget::applyMinimumSize()
{
    setMinimumSize(int(std::ceil(window_.minimumContentSize().width)),
                   int(std::ceil(window_.minimumContentSize().height)) + contentTopInset(*this));
}

// The strip on top came, went or changed height: the content keeps its size where the window can grow
// (a maximised or full-screen one cannot, and its content shrinks instead).
void QtKitWidget::insetMaybeChanged()
{
    const int inset = contentTopInset(*this);
    if (inset == appliedInset_)
        return;
    appliedInset_ = inset;
    applyMinimumSize();
    if (isMaximized() || isFullScreen())
        report();
    else
        applyFrame(window_.frame());
    update();
}

void QtKitWidget::report()
{
    if (applyingFrame_)
        return;
    const QRect g = geometry().adjusted(0, contentTopInset(*this), 0, 0);
    window_.peerDidMove({double(g.x()), double(g.y()), double(g.width()), double(g.height())});
}

} // namespace kit::qt
