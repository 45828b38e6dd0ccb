#include "kit/desktop/qt/QtUnderlayInput.hpp"

#include "kit/desktop/KeyCodes.hpp"
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtModifiers.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QObject>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace kit {
namespace {

UnderlayInput::Phase phaseOf(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::ScrollBegin:
        return UnderlayInput::Phase::began;
    case Qt::ScrollUpdate:
        return UnderlayInput::Phase::changed;
    case Qt::ScrollEnd:
        return UnderlayInput::Phase::ended;
    default:
        return UnderlayInput::Phase::none;
    }
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The keys a modifier press leaves held: Qt reports the state before a press, and after a release.
Qt::KeyboardModifiers heldAfter(const QKeyEvent& e, bool pressed)
{
    Qt::KeyboardModifiers held = e.modifiers();
    Qt::KeyboardModifier changed = Qt::NoModifier;
    switch (e.key()) {
    case Qt::Key_Shift:
        changed = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        changed = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        changed = Qt::AltModifier;
        break;
    default:
        changed = Qt::MetaModifier;
        break;
    }
    held.setFlag(changed, pressed);
    return held;
}

KeyEvent keyOf(const QKeyEvent& e)
{
    KeyEvent k;
    k.key = Key::other;
    k.text = e.text().toStdString();
    k.modifiers = mapModifiers(e.modifiers());
    k.keyCode = macKeyCodeForX11(e.nativeScanCode());
    k.isRepeat = e.isAutoRepeat();
    return k;
}

class Filter final : public QObject {
  public:
    Filter(Window& window, QWidget& widget, UnderlayInput& underlay)
        : window_(window), widget_(&widget), underlay_(underlay)
    {
        widget.installEventFilter(this);
        widget.setAttribute(Qt::WA_AcceptTouchEvents, false);
    }
    ~Filter() override
    {
        if (widget_) {
            widget_->removeEventFilter(this);
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return press(*static_cast<QMouseEvent*>(event),
                         event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
        case QEvent::MouseMove:
            return move(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return release(*static_cast<QMouseEvent*>(event));
        case QEvent::Wheel:
            return wheel(*static_cast<QWheelEvent*>(event));
        case QEvent::NativeGesture:
            return gesture(*static_cast<QNativeGestureEvent*>(event));
        case QEvent::KeyPress:
            return key(*static_cast<QKeyEvent*>(event), true);
        case QEvent::KeyRelease:
            return key(*static_cast<QKeyEvent*>(event), false);
        case QEvent::FocusOut:
        case QEvent::WindowDeactivate:
            if (owner_) {
                owner_.reset();
            }
            underlay_.focusLost();
            return false;
        default:
            return false;
        }
    }

  private:
    // Any shown control, text or image of the interface under the point keeps the input; bare layout
    // (stacks, spacers) lets it through to what lies beneath.
    bool hitsInterface(QPointF p)
    {
        if (p.y() < 0) {
            return true; // the widget's own strip above the content (its menu bar), never the world
        }
        for (const ViewInfo& view : window_.host().inspect()) {
            if (view.role != Role::none && view.role != Role::group && view.opacity > 0 &&
                view.frame.contains({p.x(), p.y()})) {
                return true;
            }
        }
        return false;
    }

    // Where an event lies in the window's content points (below the widget's own strip on top).
    QPointF at(const QSinglePointEvent& e) const { return qt::contentPoint(*widget_, e.position()); }

    bool press(QMouseEvent& e, int clickCount)
    {
        const bool secondary = e.button() == Qt::RightButton;
        const QPointF p = at(e);
        if ((e.button() != Qt::LeftButton && !secondary) || hitsInterface(p)) {
            return false;
        }
        owner_ = secondary;
        widget_->setFocus(Qt::MouseFocusReason);
        underlay_.pressed(secondary, p.x(), p.y(), clickCount, mapModifiers(e.modifiers()));
        return true;
    }
    bool move(QMouseEvent& e)
    {
        if (!owner_) {
            return false;
        }
        const QPointF p = at(e);
        underlay_.dragged(*owner_, p.x(), p.y(), mapModifiers(e.modifiers()));
        return true;
    }
    bool release(QMouseEvent& e)
    {
        if (!owner_) {
            return false;
        }
        const bool secondary = *owner_;
        owner_.reset();
        const QPointF p = at(e);
        underlay_.released(secondary, p.x(), p.y(), mapModifiers(e.modifiers()));
        return true;
    }
    bool wheel(QWheelEvent& e)
    {
        if (hitsInterface(at(e))) {
            return false;
        }
        const bool precise = !e.pixelDelta().isNull();
        // Wheel notches come as eighths of a degree, 120 to a notch: a line each.
        const QPointF d = precise ? QPointF(e.pixelDelta()) : QPointF(e.angleDelta()) / 120.0;
        underlay_.scrolled(d.x(), d.y(), precise, phaseOf(e.phase()), e.phase() == Qt::ScrollMomentum);
        return true;
    }
    bool gesture(QNativeGestureEvent& e)
    {
        if (e.gestureType() == Qt::BeginNativeGesture) {
            pinching_ = !hitsInterface(at(e));
            return false;
        }
        if (e.gestureType() == Qt::EndNativeGesture) {
            if (pinching_) {
                underlay_.magnified(0, UnderlayInput::Phase::ended);
            }
            pinching_ = false;
            return false;
        }
        if (e.gestureType() != Qt::ZoomNativeGesture || hitsInterface(at(e))) {
            return false;
        }
        underlay_.magnified(e.value(),
                            pinching_ ? UnderlayInput::Phase::changed : UnderlayInput::Phase::began);
        pinching_ = true;
        return true;
    }
    bool key(QKeyEvent& e, bool down)
    {
        if (isModifierKey(e.key())) {
            underlay_.modifiersChanged(mapModifiers(heldAfter(e, down)));
            return false;
        }
        if (window_.host().acceptsTextInput()) {
            return false; // a focused text field takes every key
        }
        if (window_.host().hasModal()) {
            return false; // a sheet or an alert stands over the window: its keys are the sheet's
        }
        KeyEvent k = keyOf(e);
        if (e.key() == Qt::Key_Escape) {
            k.key = Key::escape;
        }
        // The application's key monitors (a card's Esc over the world) come before the world beneath, as
        // they come before the window's own views.
        if (down && KeyMonitor::shared().dispatch(window_, k)) {
            return true;
        }
        return down ? underlay_.keyDown(k) : underlay_.keyUp(k);
    }

    Window& window_;
    QPointer<QWidget> widget_;
    UnderlayInput& underlay_;
    std::optional<bool> owner_; // the button of a press the underlay took, until its release
    bool pinching_ = false;
};

} // namespace

std::shared_ptr<void> installQtUnderlayInput(Window& window, UnderlayInput& underlay)
{
    QWidget* widget = qt::widgetShowing(window);
    if (widget == nullptr) {
        return nullptr;
    }
    return std::make_shared<Filter>(window, *widget, underlay);
}

} // namespace kit
