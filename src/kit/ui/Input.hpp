#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

enum class Key {
    character,
    enter,
    escape,
    tab,
    backspace,
    deleteForward,
    left,
    right,
    up,
    down,
    space,
    home,
    end,
    pageUp,
    pageDown,
    other // a key without characters the kit gives no meaning (function keys, modifiers)
};

struct Modifiers {
    bool command = false; // Ctrl on Linux
    bool option = false;  // Alt
    bool control = false; // Meta
    bool shift = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct KeyEvent {
    KeyEvent() = default;
    KeyEvent(Key k, std::string characters = {}, Modifiers held = {})
        : key(k), text(std::move(characters)), modifiers(held)
    {
    }
    Key key = Key::character;
    std::string text; // the typed characters (UTF-8), for Key::character
    Modifiers modifiers;
    // The physical key as a Mac virtual key code (the desktop layer's key
    // table); absent for a key the table does not know or a synthesised event.
    std::optional<std::uint16_t> keyCode;
    bool isRepeat = false; // sent again by the keyboard's auto-repeat
};

struct KeyboardShortcut {
    Key key = Key::character;
    std::string character;
    Modifiers modifiers;
    static KeyboardShortcut defaultAction() { return {Key::enter, {}, {}}; }
    static KeyboardShortcut cancelAction() { return {Key::escape, {}, {}}; }
    bool matches(const KeyEvent& e) const
    {
        if (e.key != key || !(e.modifiers == modifiers))
            return false;
        return key != Key::character || e.text == character;
    }
};

enum class Edge { top, leading, bottom, trailing };

// Symbol effects: discrete ones play once each time `value` changes; the
// continuous ones run while `isActive`.
struct SymbolEffect {
    enum class Kind { bounce, rotate, wiggle, variableColor, breathe };
    Kind kind = Kind::bounce;
    std::optional<long long> value; // discrete trigger
    bool isActive = false;          // continuous effect running
    bool repeating = false;
    bool iterative = false; // variable colour: one layer at a time
    bool dimInactiveLayers = false;
};

} // namespace kit
