/*
 * Plays a user's input into a window by building Qt events and sending them straight to the widget
 * that shows it. Content points are first converted to widget and global positions, and the held
 * mouse buttons are remembered between calls so that each mouse event carries them. Clicks, drags
 * and key strokes are sequences of the simpler calls. The widget is held but not owned, so a
 * driver must not be used after its widget is gone.
 */
#include "kit/desktop/qt/QtInputDriver.hpp"

#include "kit/desktop/qt/QtCursor.hpp"

#include "kit/desktop/KeyCodes.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <stdexcept>

namespace kit {
namespace {

QWidget* target(void* w)
{
    return static_cast<QWidget*>(w);
}

Qt::MouseButton qtButton(PointerButton b)
{
    return b == PointerButton::left ? Qt::LeftButton : Qt::RightButton;
}

// Command goes out as Qt's Control and Control as Meta, the pairing Qt itself uses on macOS, so a
// Command+C sent here arrives as Ctrl+C.
Qt::KeyboardModifiers qtModifiers(Modifiers m)
{
    Qt::KeyboardModifiers out;
    if (m.command)
        out |= Qt::ControlModifier;
    if (m.option)
        out |= Qt::AltModifier;
    if (m.control)
        out |= Qt::MetaModifier;
    if (m.shift)
        out |= Qt::ShiftModifier;
    return out;
}

// The Qt key a physical key reports on a US layout.
int qtKey(std::uint16_t mac, const std::string& text)
{
    // These keys are told by their code alone; for the rest the typed text decides.
    switch (mac) {
    case 36:
        return Qt::Key_Return;
    case 76:
        return Qt::Key_Enter;
    case 53:
        return Qt::Key_Escape;
    case 48:
        return Qt::Key_Tab;
    case 51:
        return Qt::Key_Backspace;
    case 117:
        return Qt::Key_Delete;
    case 123:
        return Qt::Key_Left;
    case 124:
        return Qt::Key_Right;
    case 125:
        return Qt::Key_Down;
    case 126:
        return Qt::Key_Up;
    case 49:
        return Qt::Key_Space;
    case 115:
        return Qt::Key_Home;
    case 119:
        return Qt::Key_End;
    case 116:
        return Qt::Key_PageUp;
    case 121:
        return Qt::Key_PageDown;
    default:
        break;
    }
    const QString t = QString::fromStdString(text);
    // Qt's letter key values equal the uppercase character: "c" becomes "C", 0x43, which is
    // Qt::Key_C. Only the first UTF-16 unit counts.
    return t.isEmpty() ? Qt::Key_unknown : int(t.toUpper().at(0).unicode());
}

// A content point where the widget shows it (below any strip the widget keeps on top).
QPointF onWidget(void* widget, Point p)
{
    return qt::widgetPoint(*target(widget), QPointF(p.x, p.y));
}

// Delivery is synchronous: the widget's handlers have run when this returns, which is why the
// events can live on the caller's stack.
void send(void* widget, QEvent& e)
{
    QApplication::sendEvent(target(widget), &e);
}

} // namespace

CursorShape QtInputDriver::cursorShape() const
{
    return qt::fromQtCursor(int(static_cast<QWidget*>(widget_)->cursor().shape()));
}

QtInputDriver::QtInputDriver(const Window& window) : widget_(qt::widgetShowing(window))
{
    if (!widget_)
        throw std::runtime_error("The Qt backend does not show window " + window.identifier());
}

void QtInputDriver::press(Point p, PointerButton button, Modifiers modifiers)
{
    // Qt's held-button set includes the button being pressed, so it is added before the event is
    // built. With left (1) held, pressing right (2) sends 3.
    buttons_ |= qtButton(button);
    const QPointF at = onWidget(widget_, p);
    QMouseEvent e(QEvent::MouseButtonPress, at, target(widget_)->mapToGlobal(at), qtButton(button),
                  Qt::MouseButtons(buttons_), qtModifiers(modifiers));
    send(widget_, e);
}

void QtInputDriver::release(Point p, PointerButton button, Modifiers modifiers)
{
    // A release reports only the buttons still down, so this one is cleared first: from 3,
    // releasing left sends 2.
    buttons_ &= ~int(qtButton(button));
    const QPointF at = onWidget(widget_, p);
    QMouseEvent e(QEvent::MouseButtonRelease, at, target(widget_)->mapToGlobal(at), qtButton(button),
                  Qt::MouseButtons(buttons_), qtModifiers(modifiers));
    send(widget_, e);
}

// No button changed, so the event names none as its cause; those held still travel in the button
// set, which makes the move a drag.
void QtInputDriver::move(Point p)
{
    const QPointF at = onWidget(widget_, p);
    QMouseEvent e(QEvent::MouseMove, at, target(widget_)->mapToGlobal(at), Qt::NoButton,
                  Qt::MouseButtons(buttons_), Qt::NoModifier);
    send(widget_, e);
}

void QtInputDriver::click(Point p, PointerButton button, Modifiers modifiers)
{
    move(p);
    press(p, button, modifiers);
    release(p, button, modifiers);
}

// Qt replaces the second press with a double-click event, so the sequence is press, release,
// double-click, release. The button is marked held by hand here because press() is not used; the
// final release clears it.
void QtInputDriver::doubleClick(Point p)
{
    click(p);
    const QPointF at = onWidget(widget_, p);
    buttons_ |= Qt::LeftButton;
    QMouseEvent e(QEvent::MouseButtonDblClick, at, target(widget_)->mapToGlobal(at), Qt::LeftButton,
                  Qt::MouseButtons(buttons_), Qt::NoModifier);
    send(widget_, e);
    release(p);
}

void QtInputDriver::drag(Point from, Point to, int steps)
{
    move(from);
    press(from);
    for (int i = 1; i <= steps; ++i) {
        // From x 0 to 100 in 4 steps the moves land on 25, 50, 75 and 100, so the last one is
        // already at the release point. With zero steps only the press and release are sent.
        const double t = double(i) / steps;
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    release(to);
}

void QtInputDriver::leave()
{
    QEvent e(QEvent::Leave);
    send(widget_, e);
}

// The signs are flipped here and flipped back in QtKitWidget::wheelEvent, so dy 10 travels as -10
// and reaches the host as 10. Fractions are cut off towards zero: 2.7 scrolls by 2.
void QtInputDriver::wheel(Point p, double dx, double dy)
{
    const QPointF at = onWidget(widget_, p);
    // Qt's pixel delta is positive when the content moves down (the wheel turned towards the user's back).
    QWheelEvent e(at, target(widget_)->mapToGlobal(at), QPoint(int(-dx), int(-dy)),
                  QPoint(int(-dx), int(-dy)), Qt::MouseButtons(buttons_), Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    send(widget_, e);
}

void QtInputDriver::keyDown(std::uint16_t mac, const std::string& text, Modifiers modifiers, bool isRepeat)
{
    // The X11 keycode goes in as the native scan code, from which the widget's handler looks up
    // the Mac code again; a key without one sends 0.
    QKeyEvent e(QEvent::KeyPress, qtKey(mac, text), qtModifiers(modifiers), x11KeycodeForMac(mac).value_or(0),
                0, 0, QString::fromStdString(text), isRepeat);
    send(widget_, e);
}

void QtInputDriver::keyUp(std::uint16_t mac, const std::string& text, Modifiers modifiers)
{
    QKeyEvent e(QEvent::KeyRelease, qtKey(mac, text), qtModifiers(modifiers),
                x11KeycodeForMac(mac).value_or(0), 0, 0, QString::fromStdString(text), false);
    send(widget_, e);
}

void QtInputDriver::key(std::uint16_t mac, const std::string& text, Modifiers modifiers)
{
    keyDown(mac, text, modifiers);
    keyUp(mac, text, modifiers);
}

// Splitting by code point keeps a surrogate pair whole, so an emoji is one commit. No key events
// are sent.
void QtInputDriver::type(const std::string& text)
{
    // One commit per character (code point), as a keyboard types them.
    for (const char32_t c : QString::fromStdString(text).toUcs4())
        commit(QString::fromUcs4(&c, 1).toStdString());
}

// The cursor counts UTF-16 units, as Qt does, and the widget turns it into UTF-8 bytes: 1 after
// "é" becomes 2. The attribute's length of 1 keeps the caret visible.
void QtInputDriver::compose(const std::string& preedit, int cursor)
{
    const QString shown = QString::fromStdString(preedit);
    QList<QInputMethodEvent::Attribute> attributes;
    attributes.append({QInputMethodEvent::Cursor, cursor, 1, QVariant()});
    QInputMethodEvent e(shown, attributes);
    send(widget_, e);
}

// The event has no preedit text, so the widget inserts the committed string and then clears any
// composition still showing.
void QtInputDriver::commit(const std::string& text)
{
    QInputMethodEvent e;
    e.setCommitString(QString::fromStdString(text));
    send(widget_, e);
}

// This only asks: the widget ignores the close event unless the window agrees to it, so the window
// may still be open afterwards.
void QtInputDriver::requestClose()
{
    target(widget_)->close();
}

// Only the event is sent; the window manager is not asked to move the real keyboard focus.
void QtInputDriver::activate(bool active)
{
    QEvent e(active ? QEvent::WindowActivate : QEvent::WindowDeactivate);
    send(widget_, e);
}

} // namespace kit
