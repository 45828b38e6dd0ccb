#pragma once

#include "kit/ui/Cursor.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/Input.hpp"

#include <cstdint>
#include <string>

namespace kit {

class Window;

enum class PointerButton { left, right };

// Delivers input to a window the Qt backend shows as the platform does: real
// Qt mouse, wheel, key and input-method events sent to the window's widget,
// through the same handlers a user's input reaches. For tests and the
// acceptance mode; points are in the window's content points.
class QtInputDriver {
  public:
    // Throws std::runtime_error when the Qt backend does not show `window`.
    explicit QtInputDriver(const Window& window);

    void press(Point p, PointerButton button = PointerButton::left, Modifiers modifiers = {});
    void release(Point p, PointerButton button = PointerButton::left, Modifiers modifiers = {});
    // Moves the pointer, with the buttons held that were pressed.
    void move(Point p);
    void click(Point p, PointerButton button = PointerButton::left, Modifiers modifiers = {});
    void doubleClick(Point p);
    // Press at `from`, `steps` moves to `to`, release there.
    void drag(Point from, Point to, int steps = 4);
    void leave();
    // A wheel turn in points (positive dy scrolls the content up, towards its end).
    void wheel(Point p, double dx, double dy);
    // The cursor the window's widget shows now.
    CursorShape cursorShape() const;

    // A key by its Mac key code (through the key table back to the X11 keycode
    // the platform reports), with the text it types.
    void keyDown(std::uint16_t macKeyCode, const std::string& text = {}, Modifiers modifiers = {},
                 bool isRepeat = false);
    void keyUp(std::uint16_t macKeyCode, const std::string& text = {}, Modifiers modifiers = {});
    void key(std::uint16_t macKeyCode, const std::string& text = {}, Modifiers modifiers = {});
    // Types each character of `text` as the input method commits it.
    void type(const std::string& text);
    // An input method's composition: the text being composed (shown inline,
    // the caret `cursor` characters in), then what it commits.
    void compose(const std::string& preedit, int cursor);
    void commit(const std::string& text);

    // The window manager's close button, and the window gaining or losing the keyboard.
    void requestClose();
    void activate(bool active);

  private:
    int buttons_ = 0;
    void* widget_;
};

} // namespace kit
