#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace tessavin {

/// The world instrument's keys: turns key presses and releases into note events and remembers which keys
/// are held, so that a repeat never strikes again and a release always ends the note its press began. Key
/// codes are the Mac's virtual key codes (physical positions), as the desktop layer's key table gives them.
class WorldMusicInput {
  public:
    struct Binding {
        std::uint16_t keyCode;
        std::string_view label;
        int note;
        friend bool operator==(const Binding&, const Binding&) = default;
    };

    /// What a key event means for the instrument.
    struct Event {
        enum class Kind { noteOn, noteOff, passThrough, consumed };
        Kind kind = Kind::passThrough;
        int note = 0; // for noteOn and noteOff

        static Event noteOn(int note) { return {Kind::noteOn, note}; }
        static Event noteOff(int note) { return {Kind::noteOff, note}; }
        static Event passThrough() { return {Kind::passThrough, 0}; }
        static Event consumed() { return {Kind::consumed, 0}; }
        friend bool operator==(const Event&, const Event&) = default;
    };

    /// The bottom letter row plays notes 0 to 9, the home row 10 to 19, each rising left to right.
    static constexpr std::array<Binding, 20> bindings{{
        {6, "Z", 0},  {7, "X", 1},  {8, "C", 2},   {9, "V", 3},   {11, "B", 4},  {45, "N", 5},  {46, "M", 6},
        {43, ",", 7}, {47, ".", 8}, {44, "/", 9},  {0, "A", 10},  {1, "S", 11},  {2, "D", 12},  {3, "F", 13},
        {5, "G", 14}, {4, "H", 15}, {38, "J", 16}, {40, "K", 17}, {37, "L", 18}, {41, ";", 19},
    }};

    Event keyDown(std::uint16_t keyCode, bool isRepeat);
    Event keyUp(std::uint16_t keyCode);
    /// A note-off for every held note, in ascending note order; forgets every held key.
    std::vector<Event> clear();

    const std::set<std::uint16_t>& heldKeys() const { return heldKeys_; }
    /// The note bound to a key code; -1 for an unbound key.
    static int noteForKey(std::uint16_t keyCode);

  private:
    std::set<std::uint16_t> heldKeys_;
};

} // namespace tessavin
