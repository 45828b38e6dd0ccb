#include "kit/desktop/KeyCodes.hpp"

#include <algorithm>
#include <array>

namespace kit {
namespace {

struct KeyPair {
    std::uint16_t evdev;
    std::uint16_t mac;
};

// Evdev codes as the kernel's input-event-codes list numbers them.
constexpr std::array<KeyPair, 113> table{{
    // Letters.
    {30, 0},
    {31, 1},
    {32, 2},
    {33, 3},
    {35, 4},
    {34, 5},
    {44, 6},
    {45, 7},
    {46, 8},
    {47, 9},
    {48, 11},
    {16, 12},
    {17, 13},
    {18, 14},
    {19, 15},
    {21, 16},
    {20, 17},
    {24, 31},
    {22, 32},
    {23, 34},
    {25, 35},
    {38, 37},
    {36, 38},
    {37, 40},
    {49, 45},
    {50, 46},
    // Digits of the top row.
    {2, 18},
    {3, 19},
    {4, 20},
    {5, 21},
    {7, 22},
    {6, 23},
    {10, 25},
    {8, 26},
    {9, 28},
    {11, 29},
    // Punctuation.
    {13, 24}, // =
    {12, 27}, // -
    {27, 30}, // ]
    {26, 33}, // [
    {40, 39}, // '
    {39, 41}, // ;
    {43, 42}, // backslash
    {51, 43}, // ,
    {53, 44}, // /
    {52, 47}, // .
    {41, 50}, // `
    {86, 10}, // the ISO key beside left Shift
    // Editing and whitespace.
    {28, 36},   // Return
    {15, 48},   // Tab
    {57, 49},   // Space
    {14, 51},   // Backspace (the Mac's Delete)
    {1, 53},    // Escape
    {111, 117}, // Delete (forward)
    {110, 114}, // Insert sits where the Mac keyboard has Help
    {102, 115}, // Home
    {107, 119}, // End
    {104, 116}, // Page Up
    {109, 121}, // Page Down
    // Arrows.
    {105, 123},
    {106, 124},
    {108, 125},
    {103, 126},
    // Modifiers.
    {29, 55},  // left Ctrl: Command
    {97, 54},  // right Ctrl: right Command
    {42, 56},  // left Shift
    {54, 60},  // right Shift
    {58, 57},  // Caps Lock
    {56, 58},  // left Alt: Option
    {100, 61}, // right Alt: right Option
    {125, 59}, // left Super: Control
    {126, 62}, // right Super: right Control
    // Keypad.
    {83, 65},  // .
    {55, 67},  // *
    {78, 69},  // +
    {69, 71},  // Num Lock sits where the Mac keypad has Clear
    {98, 75},  // /
    {96, 76},  // Enter
    {74, 78},  // -
    {117, 81}, // =
    {82, 82},
    {79, 83},
    {80, 84},
    {81, 85},
    {75, 86},
    {76, 87},
    {77, 88},
    {71, 89},
    {72, 91},
    {73, 92},
    // Function keys.
    {59, 122},
    {60, 120},
    {61, 99},
    {62, 118},
    {63, 96},
    {64, 97},
    {65, 98},
    {66, 100},
    {67, 101},
    {68, 109},
    {87, 103},
    {88, 111},
    {183, 105},
    {184, 107},
    {185, 113},
    {186, 106},
    {187, 64},
    {188, 79},
    {189, 80},
    {190, 90},
    // Sound.
    {113, 74},
    {114, 73},
    {115, 72},
}};

constexpr std::uint32_t x11Offset = 8;

} // namespace

std::optional<std::uint16_t> macKeyCodeForEvdev(std::uint32_t evdevCode)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [evdevCode](const KeyPair& k) { return k.evdev == evdevCode; });
    if (it == table.end())
        return std::nullopt;
    return it->mac;
}

std::optional<std::uint16_t> macKeyCodeForX11(std::uint32_t x11Keycode)
{
    if (x11Keycode < x11Offset)
        return std::nullopt;
    return macKeyCodeForEvdev(x11Keycode - x11Offset);
}

std::optional<std::uint32_t> x11KeycodeForMac(std::uint16_t macKeyCode)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [macKeyCode](const KeyPair& k) { return k.mac == macKeyCode; });
    if (it == table.end())
        return std::nullopt;
    return it->evdev + x11Offset;
}

} // namespace kit
