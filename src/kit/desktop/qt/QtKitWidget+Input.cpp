// Pointer, key and input-method handling of the widget that shows a window.
#include "kit/desktop/qt/QtKitWidget.hpp"

#include "kit/desktop/HeldModifiers.hpp"
#include "kit/desktop/KeyCodes.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtModifiers.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/ui/Input.hpp"
#include "kit/ui/ViewHost.hpp"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace kit::qt {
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

// A key as the kit reads it: the physical key through the key table, the
// characters it types, the held modifiers and whether it repeats.
KeyEvent keyEvent(const QKeyEvent& e)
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

int utf8Offset(const QString& s, int utf16)
{
    return int(s.left(std::clamp(utf16, 0, int(s.size()))).toUtf8().size());
}

} // namespace

void QtKitWidget::mousePressEvent(QMouseEvent* e)
{
    HeldModifiers::record(mapModifiers(e->modifiers()));
    if (e->button() == Qt::RightButton)
        window_.host().secondaryPressed(point(e->position()));
    else if (e->button() == Qt::LeftButton)
        window_.host().pointerPressed(point(e->position()));
    if (!detached_) { // the click may have closed this window
        updateDamage(*this, window_.host());
        syncInputMethod();
    }
}

void QtKitWidget::mouseReleaseEvent(QMouseEvent* e)
{
    HeldModifiers::record(mapModifiers(e->modifiers()));
    if (e->button() == Qt::LeftButton)
        window_.host().pointerReleased(point(e->position()));
    if (!detached_) { // the click may have closed this window
        updateDamage(*this, window_.host());
        syncInputMethod();
    }
}

void QtKitWidget::mouseMoveEvent(QMouseEvent* e)
{
    window_.host().pointerMoved(point(e->position()));
}

void QtKitWidget::leaveEvent(QEvent*)
{
    window_.host().pointerExited();
}

void QtKitWidget::wheelEvent(QWheelEvent* e)
{
    const bool precise = !e->pixelDelta().isNull();
    const QPointF d =
        precise ? QPointF(e->pixelDelta()) : QPointF(e->angleDelta()) / 120.0 * ViewHost::pointsPerWheelLine;
    window_.host().scrolled(point(e->position()), -d.x(), -d.y(), precise);
}

void QtKitWidget::keyPressEvent(QKeyEvent* e)
{
    const KeyEvent k = keyEvent(*e);
    HeldModifiers::record(k.modifiers);
    const QPointer<QtKitWidget> self(this);
    if (!window_.keyDown(k))
        QWidget::keyPressEvent(e);
    if (self && !detached_) // the key may have closed this window
        syncInputMethod();
}

void QtKitWidget::keyReleaseEvent(QKeyEvent* e)
{
    HeldModifiers::record(mapModifiers(e->modifiers()));
    if (!window_.host().keyReleased(keyEvent(*e)))
        QWidget::keyReleaseEvent(e);
}

void QtKitWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    window_.host().pointerPressed(point(e->position()), 2);
    updateDamage(*this, window_.host());
}

// Text from an input method (fcitx5, IBus): the composition shows inline
// in the focused field until the method commits it.
void QtKitWidget::inputMethodEvent(QInputMethodEvent* e)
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
    updateDamage(*this, window_.host());
    syncInputMethod();
}

QVariant QtKitWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    ViewHost& host = window_.host();
    switch (query) {
    case Qt::ImEnabled:
        return host.acceptsTextInput();
    case Qt::ImCursorRectangle: {
        const Rect r = host.textInputCaretRect();
        return widgetRect(*this, QRectF(r.x, r.y, r.width, r.height));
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

// An input method (fcitx5, IBus) reads the focused field when Qt tells it the input changed: whether
// text is taken at all, where the caret is for its candidates, and the text around it. The kit's
// fields live inside this one widget, so Qt never sees focus move between them; the widget tells it
// whenever what the method last read differs, or the method keeps what it read when the window took
// focus (often: no text here) and passes every key through untouched.
void QtKitWidget::syncInputMethod()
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
void QtKitWidget::inputMethodFocusWillMove()
{
    if (!detached_ && told_.accepts && hasFocus())
        QGuiApplication::inputMethod()->reset();
}

// A point of the widget in the window's content points.
Point QtKitWidget::point(QPointF p) const
{
    const QPointF c = contentPoint(*this, p);
    return {c.x(), c.y()};
}

} // namespace kit::qt
