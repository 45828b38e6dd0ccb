#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/HeldModifiers.hpp"
#include "kit/desktop/qt/QtModifiers.hpp"
#include "kit/desktop/qt/QtStatusItemPeer.hpp"

#include "kit/desktop/KeyCodes.hpp"
#include "kit/desktop/qt/QtAccessibleView.hpp"
#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtCursor.hpp"
#include "kit/desktop/qt/QtDisplayCatchUp.hpp"
#include "kit/desktop/qt/QtFilePanels.hpp"
#include "kit/desktop/qt/QtNativeWindowWatch.hpp"
#include "kit/desktop/qt/QtResponsiveness.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/desktop/xcb/XcbWindowStates.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit/ui/qt/QtCanvas.hpp"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QImage>
#include <QPixmap>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

namespace kit {
namespace {

Key mapKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::enter;
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return Key::tab;
    case Qt::Key_Backspace:
        return Key::backspace;
    case Qt::Key_Delete:
        return Key::deleteForward;
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Up:
        return Key::up;
    case Qt::Key_Down:
        return Key::down;
    case Qt::Key_Space:
        return Key::space;
    case Qt::Key_Home:
        return Key::home;
    case Qt::Key_End:
        return Key::end;
    case Qt::Key_PageUp:
        return Key::pageUp;
    case Qt::Key_PageDown:
        return Key::pageDown;
    default:
        return Key::character;
    }
}

// The system clipboard, for the text fields of every window.
class QtPasteboard final : public Pasteboard {
  public:
    std::string text() const override { return QGuiApplication::clipboard()->text().toStdString(); }
    void setText(const std::string& text) override
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

// A top-level widget that shows a window's view tree and feeds it input.
class KitWidget final : public QWidget {
  public:
    KitWidget(Window& w, QWidget* parent) : QWidget(parent), window_(w)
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
        qt::exportAccessibility(*this, w.host());
        w.host().setCursorObserver(
            [this](CursorShape shape) { setCursor(Qt::CursorShape(qt::toQtCursor(shape))); });
        w.host().setURLOpener([](const std::string& url) {
            return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
        });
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
        pal.setColor(QPalette::Window, qt::toQColor(w.background()));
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
                qt::updateDamage(*this, window_.host());
                syncInputMethod(); // a caret or text the program changed
            }
        });
    }
    WindowStates states() const { return window_.states(); }
    // The views draw from the next paint on (a picture of the window asked for now shows them).
    void showViews() { viewsShown_ = true; }
    // The window's content frame, with the strip above it that the widget keeps for its own chrome.
    void applyFrame(const Rect& f)
    {
        const int inset = qt::contentTopInset(*this);
        applyingFrame_ = true;
        setGeometry(int(std::lround(f.x)), int(std::lround(f.y)) - inset, int(std::lround(f.width)),
                    int(std::lround(f.height)) + inset);
        applyingFrame_ = false;
    }
    // The kit window is gone, but Qt may still be inside one of this widget's handlers (a button or a key
    // that closed its own window): from now on the widget ignores everything until Qt deletes it.
    void detach()
    {
        window_.host().setFocusObserver({});
        detached_ = true;
        frames_.stop();
        qt::withdrawAccessibility(*this);
        setProperty("kitWindowNumber", -1);
        if (QWindow* handle = windowHandle())
            handle->removeEventFilter(this);
    }
    // Another client destroyed the native window while Qt still counts it as there. The dead window is
    // let go (showing again makes a new one) and the window goes the way a close goes: hidden, or kept
    // on a new native window when its close handler keeps it (a saved quit that may still need it).
    void nativeWindowGone()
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

  protected:
    void paintEvent(QPaintEvent* e) override
    {
        noteSent();
        // A new world window's first paint touches fresh memory under all of it; the views' first layout
        // (their fonts loaded on this thread) waits for a later turn of the loop, so the two are not one
        // long stall. Until then the window shows what lies beneath its views.
        if (!viewsShown_ && qt::showsWorld(*this)) {
            if (!viewsTurn_.isActive())
                viewsTurn_.start();
            QPainter p(this);
            p.setClipRegion(e->region());
            paintBeneathViews(p, e->rect(), qt::contentArea(*this));
            return;
        }
        // A paint the frame timer did not schedule (exposure, a resize) first
        // records the present moment, asking for whatever else changed.
        if (!window_.host().hasRecordedFrame())
            qt::updateDamage(*this, window_.host());
        QPainter p(this);
        const QRect area = e->rect();
        p.setClipRegion(e->region());
        const QRect content = qt::contentArea(*this);
        paintBeneathViews(p, area, content);
        // The views draw in content points, below the strip the widget keeps on top, and never into it.
        p.setClipRect(content, Qt::IntersectClip);
        p.translate(content.topLeft());
        const QRect drawn = area.translated(-content.topLeft());
        qt::QtCanvas canvas(p, &pool_);
        window_.host().drawRegion(
            canvas, {double(drawn.x()), double(drawn.y()), double(drawn.width()), double(drawn.height())});
    }
    // The world its GPU context presented lies beneath the interface, in this one surface; the window's
    // background elsewhere.
    void paintBeneathViews(QPainter& p, const QRect& area, const QRect& content)
    {
        const QImage world = qt::worldFrame(*this);
        const QColor backdrop = qt::worldBackdrop(*this);
        if (world.isNull() && !backdrop.isValid()) {
            p.fillRect(area, qt::toQColor(window_.background()));
            return;
        }
        p.fillRect(area.intersected(QRect(0, 0, width(), content.top())), qt::toQColor(window_.background()));
        // A world still fading in rises out of its backdrop here, straight from the frame as presented.
        if (backdrop.isValid())
            p.fillRect(area.intersected(content), backdrop);
        if (world.isNull())
            return;
        // A frame presented before a resize keeps its proportions (and is scaled smoothly) until the next.
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(qt::worldOpacity(*this));
        p.drawImage(QRectF(content), world, qt::fillingSource(QSizeF(world.size()), QSizeF(content.size())));
        p.restore();
    }
    void resizeEvent(QResizeEvent*) override { report(); }
    void moveEvent(QMoveEvent*) override { report(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        HeldModifiers::record(mapModifiers(e->modifiers()));
        if (e->button() == Qt::RightButton)
            window_.host().secondaryPressed(point(e->position()));
        else if (e->button() == Qt::LeftButton)
            window_.host().pointerPressed(point(e->position()));
        if (!detached_) { // the click may have closed this window
            qt::updateDamage(*this, window_.host());
            syncInputMethod();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        HeldModifiers::record(mapModifiers(e->modifiers()));
        if (e->button() == Qt::LeftButton)
            window_.host().pointerReleased(point(e->position()));
        if (!detached_) { // the click may have closed this window
            qt::updateDamage(*this, window_.host());
            syncInputMethod();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override { window_.host().pointerMoved(point(e->position())); }
    void leaveEvent(QEvent*) override { window_.host().pointerExited(); }
    void wheelEvent(QWheelEvent* e) override
    {
        const bool precise = !e->pixelDelta().isNull();
        const QPointF d = precise ? QPointF(e->pixelDelta())
                                  : QPointF(e->angleDelta()) / 120.0 * ViewHost::pointsPerWheelLine;
        window_.host().scrolled(point(e->position()), -d.x(), -d.y(), precise);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const KeyEvent k = keyEvent(*e);
        HeldModifiers::record(k.modifiers);
        const QPointer<KitWidget> self(this);
        if (!window_.keyDown(k))
            QWidget::keyPressEvent(e);
        if (self && !detached_) // the key may have closed this window
            syncInputMethod();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        HeldModifiers::record(mapModifiers(e->modifiers()));
        if (!window_.host().keyReleased(keyEvent(*e)))
            QWidget::keyReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        window_.host().pointerPressed(point(e->position()), 2);
        qt::updateDamage(*this, window_.host());
    }
    // Text from an input method (fcitx5, IBus): the composition shows inline
    // in the focused field until the method commits it.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        ViewHost& host = window_.host();
        if (!e->commitString().isEmpty())
            host.insertText(e->commitString().toStdString());
        int cursor = int(e->preeditString().size());
        for (const auto& a : e->attributes())
            if (a.type == QInputMethodEvent::Cursor)
                cursor = a.start;
        host.setMarkedText(e->preeditString().toStdString(), utf8Offset(e->preeditString(), cursor));
        e->accept();
        qt::updateDamage(*this, window_.host());
        syncInputMethod();
    }
    // Tab and Shift-Tab move the kit's focus, not Qt's.
    bool focusNextPrevChild(bool) override { return false; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        ViewHost& host = window_.host();
        switch (query) {
        case Qt::ImEnabled:
            return host.acceptsTextInput();
        case Qt::ImCursorRectangle: {
            const Rect r = host.textInputCaretRect();
            return qt::widgetRect(*this, QRectF(r.x, r.y, r.width, r.height));
        }
        case Qt::ImHints: {
            const auto around = host.textInputSurrounding();
            return int(around && around->multiline ? Qt::ImhMultiLine : Qt::ImhNone);
        }
        case Qt::ImSurroundingText:
        case Qt::ImCursorPosition:
        case Qt::ImAnchorPosition: {
            const auto around = host.textInputSurrounding();
            if (!around)
                return {};
            if (query == Qt::ImSurroundingText)
                return QString::fromStdString(around->text);
            // Qt counts in UTF-16 units, the kit in UTF-8 bytes.
            const std::size_t at = query == Qt::ImCursorPosition ? around->caret : around->anchor;
            return int(
                QString::fromUtf8(around->text.data(), qsizetype(std::min(at, around->text.size()))).size());
        }
        default:
            return QWidget::inputMethodQuery(query);
        }
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (window_.userRequestedClose())
            e->accept();
        else
            e->ignore();
    }
    bool event(QEvent* e) override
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
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide ||
            e->type() == QEvent::WindowStateChange) {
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
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (detached_)
            return false;
        if (e->type() == QEvent::Expose && watched == windowHandle()) {
            window_.peerOcclusionChanged(isVisible() && !windowHandle()->isExposed());
            updateFrameTimer();
        }
        return QWidget::eventFilter(watched, e);
    }

  private:
    // The picture this paint makes is sent when the paint is over; the server is asked to answer once it
    // is through with it, from the next turn (after the sending).
    void noteSent()
    {
        if (sentNoted_)
            return;
        sentNoted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                sentNoted_ = false;
                if (qt::QtDisplayCatchUp* display = qt::QtDisplayCatchUp::shared())
                    display->sent();
            },
            Qt::QueuedConnection);
    }
    // A paint begins by waiting for the server to be through with the last picture: while it is not,
    // the paint is left for a later turn and the loop runs on meanwhile.
    bool displayCaughtUp()
    {
        qt::QtDisplayCatchUp* display = qt::QtDisplayCatchUp::shared();
        if (display == nullptr || display->caughtUp())
            return true;
        if (!catchUpTurn_.isActive())
            catchUpTurn_.start();
        return false;
    }
    // An input method (fcitx5, IBus) reads the focused field when Qt tells it the input changed: whether
    // text is taken at all, where the caret is for its candidates, and the text around it. The kit's
    // fields live inside this one widget, so Qt never sees focus move between them; the widget tells it
    // whenever what the method last read differs, or the method keeps what it read when the window took
    // focus (often: no text here) and passes every key through untouched.
    void syncInputMethod()
    {
        if (detached_)
            return;
        ViewHost& host = window_.host();
        InputMethodView now;
        now.accepts = host.acceptsTextInput();
        if (now.accepts) {
            now.field = host.focusedKey();
            now.caret = host.textInputCaretRect();
            now.around = host.textInputSurrounding();
        }
        Qt::InputMethodQueries changed;
        if (now.accepts != told_.accepts || now.field != told_.field) {
            setAttribute(Qt::WA_InputMethodEnabled, now.accepts);
            changed = Qt::ImQueryAll;
        } else if (!(now.caret == told_.caret) || now.around != told_.around) {
            changed = Qt::ImQueryInput;
        }
        told_ = std::move(now);
        if (changed.toInt() != 0 && hasFocus())
            QGuiApplication::inputMethod()->update(changed);
    }
    // A composition under way belongs to the field it began in: the method ends it there before the keys
    // go to another view.
    void inputMethodFocusWillMove()
    {
        if (!detached_ && told_.accepts && hasFocus())
            QGuiApplication::inputMethod()->reset();
    }
    // Runs the frame timer only while a frame could be seen. A window that becomes visible again is painted
    // whole by its exposure, so no frame is lost by the pause.
    void updateFrameTimer()
    {
        const QWindow* handle = windowHandle();
        const bool seen = !detached_ && isVisible() && !isMinimized() && handle && handle->isExposed();
        if (seen && !frames_.isActive())
            frames_.start();
        else if (!seen && frames_.isActive())
            frames_.stop();
    }
    // A point of the widget in the window's content points.
    Point point(QPointF p) const
    {
        const QPointF c = qt::contentPoint(*this, p);
        return {c.x(), c.y()};
    }
    void applyMinimumSize()
    {
        setMinimumSize(int(std::ceil(window_.minimumContentSize().width)),
                       int(std::ceil(window_.minimumContentSize().height)) + qt::contentTopInset(*this));
    }
    // The strip on top came, went or changed height: the content keeps its size where the window can grow
    // (a maximised or full-screen one cannot, and its content shrinks instead).
    void insetMaybeChanged()
    {
        const int inset = qt::contentTopInset(*this);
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
    // A key as the kit reads it: the physical key through the key table, the
    // characters it types, the held modifiers and whether it repeats.
    static KeyEvent keyEvent(const QKeyEvent& e)
    {
        KeyEvent k;
        k.key = mapKey(e.key());
        k.text = e.text().toStdString();
        if (k.key == Key::character) {
            if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z && e.modifiers().testFlag(Qt::ControlModifier)) {
                // Ctrl turns a letter's text into a control character; shortcuts name the letter.
                k.text = std::string(1, char('a' + (e.key() - Qt::Key_A)));
            } else if (k.text.empty() || static_cast<unsigned char>(k.text[0]) < 0x20 || k.text[0] == 0x7f) {
                k.key = Key::other;
                k.text.clear();
            }
        }
        k.modifiers = mapModifiers(e.modifiers());
        k.keyCode = macKeyCodeForX11(e.nativeScanCode());
        k.isRepeat = e.isAutoRepeat();
        return k;
    }
    static int utf8Offset(const QString& s, int utf16)
    {
        return int(s.left(std::clamp(utf16, 0, int(s.size()))).toUtf8().size());
    }
    void report()
    {
        if (applyingFrame_)
            return;
        const QRect g = geometry().adjusted(0, qt::contentTopInset(*this), 0, 0);
        window_.peerDidMove({double(g.x()), double(g.y()), double(g.width()), double(g.height())});
    }
    Window& window_;
    // Before the timer: making it, a child, sends this widget an event that reads them.
    bool detached_ = false;
    bool applyingFrame_ = false;
    // Whether the views may draw: a world window's first paint leaves them to a later turn.
    bool viewsShown_ = false;
    QTimer viewsTurn_{this};   // a timer, not a posted call: timers due meanwhile run first
    QTimer catchUpTurn_{this}; // asks again for a paint left while the display server was busy
    bool sentNoted_ = false;
    int appliedInset_ = 0;
    struct InputMethodView {
        bool accepts = false;
        std::uint64_t field = 0;
        Rect caret;
        std::optional<SurroundingText> around;
    };
    InputMethodView told_; // what the input method was last told of
    QTimer frames_{this};  // a named child: what runs on a window can be checked from outside
    qt::QtCanvas::Pool pool_;
};

// On X11 the states ride on the unmapped window's _NET_WM_STATE, which Qt keeps when it maps it.
void askForStates(QWidget& widget, WindowStates states)
{
    if (!states.any())
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    requestWindowStates(x11->connection(), static_cast<std::uint32_t>(widget.winId()), states);
}

class QtPeer final : public WindowPeer {
  public:
    QtPeer(Window& w, QWidget* parent) : widget_(new KitWidget(w, parent)) {}
    // A parent widget deletes its children with it; the pointer then reads null.
    // Deleted later, not here: a window may be closed from one of its own widget's event handlers.
    ~QtPeer() override
    {
        if (KitWidget* widget = widget_.data()) {
            widget->detach();
            widget->hide();
            widget->deleteLater();
        }
    }
    void frameChanged(const Rect& f) override
    {
        if (widget_)
            widget_->applyFrame(f);
    }
    void titleChanged(const std::string& t) override
    {
        if (widget_)
            widget_->setWindowTitle(QString::fromStdString(t));
    }
    void visibilityChanged(bool visible) override
    {
        if (!widget_)
            return;
        // The window manager forgets a window's states when it is withdrawn: ask again at each show.
        if (visible && !widget_->isVisible()) {
            askForStates(*widget_, widget_->states());
            store_.prepare(*widget_);
        }
        widget_->setVisible(visible);
    }
    void orderFront() override
    {
        if (!widget_)
            return;
        // An iconified window still counts as visible to Qt: only clearing the state maps it again.
        if (widget_->isMinimized())
            widget_->setWindowState((widget_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        widget_->show();
        widget_->raise();
        // Asked of the desktop even when Qt still counts the window as active (its focus came back
        // from a closed pop-up while the desktop gave it to another program).
        if (QWindow* handle = widget_->windowHandle())
            handle->requestActivate();
    }
    void setNeedsDisplay() override
    {
        if (widget_)
            widget_->update();
    }
    // The content area as the widget paints it (the world frame beneath the views), rendered afresh into
    // an image, so a covered or off-screen window still gives its picture.
    std::shared_ptr<Image> snapshot() override
    {
        if (!widget_)
            return nullptr;
        const QRect content = qt::contentArea(*widget_);
        if (content.isEmpty())
            return nullptr;
        widget_->showViews();
        const QImage grabbed =
            widget_->grab(content).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (grabbed.isNull())
            return nullptr;
        auto image = std::make_shared<Image>(grabbed.width(), grabbed.height(), grabbed.devicePixelRatio());
        for (int y = 0; y < grabbed.height(); ++y)
            std::memcpy(image->data() + std::size_t(y) * std::size_t(grabbed.width()),
                        grabbed.constScanLine(y), std::size_t(grabbed.width()) * 4);
        return image;
    }
    QWidget* widget() const { return widget_.data(); }

  private:
    QPointer<KitWidget> widget_;
    qt::QtBackingStoreReady store_;
};

// A popover is drawn by the window whose views present it (over its content,
// taking its input there); its registry entry needs no widget of its own.
class PresentedPeer final : public WindowPeer {
  public:
    void frameChanged(const Rect&) override {}
    void titleChanged(const std::string&) override {}
    void visibilityChanged(bool) override {}
    void setNeedsDisplay() override {}
};

class QtDesktopBackend final : public DesktopBackend {
  public:
    // One widget application per process: a backend made after another one
    // (tests, the acceptance mode) runs on the application that is there.
    QtDesktopBackend(int& argc, char** argv)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            app_ = std::make_unique<QApplication>(argc, argv);
        followScreens();
        qt::startResponsivenessProbe();
        qt::watchNativeWindowDestruction([](QWidget& widget) {
            if (auto* shown = dynamic_cast<KitWidget*>(&widget))
                shown->nativeWindowGone();
        });
    }
    // A pending timer's action may hold the last reference to something whose own destructor cancels a
    // timer: the timers are destroyed outside the map, so that cancel finds an empty map.
    ~QtDesktopBackend() override
    {
        auto pending = std::move(timers_);
        timers_.clear();
        pending.clear();
    }
    void setQuitsWhenLastWindowCloses(bool quits) override { QApplication::setQuitOnLastWindowClosed(quits); }
    int run() override { return QApplication::exec(); }
    void quit(int code) override { QApplication::exit(code); }
    TimerId scheduleTimer(double interval, bool repeats, std::function<void()> fire) override
    {
        const TimerId id = next_++;
        auto timer = std::make_unique<QTimer>();
        // A repeating beat of half a second or more may come within 5 % of its interval: Qt then lines such
        // beats up on the same instants, so a program with nothing to show wakes once for all of them. A
        // one-shot timer is a deadline and stays exact.
        timer->setTimerType(repeats && interval >= 0.5 ? Qt::CoarseTimer : Qt::PreciseTimer);
        timer->setInterval(int(std::lround(std::max(0.0, interval) * 1000)));
        timer->setSingleShot(!repeats);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id, repeats, fire = std::move(fire)] {
            // Copied: `fire` may cancel its own timer, which must outlive this call.
            const auto call = fire;
            const TimerId self = id;
            const bool once = !repeats;
            call();
            if (once)
                cancelTimer(self);
        });
        timer->start();
        timers_.emplace(id, std::move(timer));
        return id;
    }
    // A timer may be cancelled from its own timeout; it is deleted once control
    // is back in the event loop.
    void cancelTimer(TimerId id) override
    {
        auto it = timers_.find(id);
        if (it == timers_.end())
            return;
        QTimer* timer = it->second.release();
        timers_.erase(it);
        timer->stop();
        timer->deleteLater();
    }
    double uptime() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    std::vector<Rect> screenFrames() const override { return screenAreas(&QScreen::geometry); }
    std::vector<Rect> screens() const override { return screenAreas(&QScreen::availableGeometry); }
    std::unique_ptr<WindowPeer> makePeer(Window& window) override
    {
        if (window.kind() == WindowKind::popover)
            return std::make_unique<PresentedPeer>();
        QWidget* parent = nullptr;
        if (window.parentNumber())
            if (auto it = widgets_.find(*window.parentNumber()); it != widgets_.end())
                parent = it->second.data();
        auto peer = std::make_unique<QtPeer>(window, parent);
        // Forget windows whose widgets are gone, then remember this one.
        std::erase_if(widgets_, [](const auto& kv) { return kv.second.isNull(); });
        widgets_[window.number()] = peer->widget();
        return peer;
    }
    std::shared_ptr<TextEngine> textEngine() override { return Graphics::textEngine(); }
    FilePanels& filePanels() override { return panels_; }
    std::unique_ptr<StatusItemPeer> makeStatusItemPeer(StatusItem& item) override
    {
        return makeQtStatusItemPeer(item);
    }

  private:
    static std::vector<Rect> screenAreas(QRect (QScreen::*area)() const)
    {
        std::vector<Rect> out;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = (s->*area)();
            out.push_back({double(g.x()), double(g.y()), double(g.width()), double(g.height())});
        }
        return out;
    }
    // Announced from the event loop, once the screen list is up to date.
    void announceScreensLater()
    {
        QMetaObject::invokeMethod(
            &screenWatch_, [this] { screensChanged(); }, Qt::QueuedConnection);
    }
    void followScreen(QScreen* screen)
    {
        const auto announce = [this] { announceScreensLater(); };
        QObject::connect(screen, &QScreen::geometryChanged, &screenWatch_, announce);
        QObject::connect(screen, &QScreen::availableGeometryChanged, &screenWatch_, announce);
    }
    void followScreens()
    {
        for (QScreen* screen : QGuiApplication::screens())
            followScreen(screen);
        QObject::connect(qApp, &QGuiApplication::screenAdded, &screenWatch_, [this](QScreen* screen) {
            followScreen(screen);
            announceScreensLater();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, &screenWatch_,
                         [this] { announceScreensLater(); });
    }

    std::unique_ptr<QApplication> app_;
    // Owns the screen connections, so none outlives this backend (another may run on the same application).
    QObject screenWatch_;
    QtFilePanels panels_;
    TimerId next_ = 1;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    std::map<int, QPointer<QWidget>> widgets_;
};

} // namespace

void startQtWidgetApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static int argc = 1;
    static char name[] = "sorelle";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: Qt objects made later may outlive any owner.
    new QApplication(argc, argv);
}

std::unique_ptr<DesktopBackend> makeQtDesktopBackend(int& argc, char** argv)
{
    return std::make_unique<QtDesktopBackend>(argc, argv);
}

} // namespace kit
