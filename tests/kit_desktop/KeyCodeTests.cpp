// The key table: every physical key the program names by its Mac key code,
// and those keys arriving through the Qt backend with the code, the repeat
// flag and the release.
#include "kit/desktop/KeyCodes.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit_desktop/QtStage.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace kit;
using kit_stage::QtStage;

namespace {

struct NamedKey {
    const char* name;
    std::uint32_t evdev; // the kernel's code of the physical key
    std::uint16_t mac;
};

// Every key the program's views and the world's input name: Escape, the
// camera's keys, the instrument's two rows and the lab's reset and zoom.
const NamedKey namedKeys[] = {
    {"Escape", 1, 53},
    {"R", 19, 15},
    {"Home", 102, 115},
    {"Left", 105, 123},
    {"Right", 106, 124},
    {"Down", 108, 125},
    {"Up", 103, 126},
    {"A", 30, 0},
    {"S", 31, 1},
    {"D", 32, 2},
    {"W", 17, 13},
    {"=", 13, 24},
    {"-", 12, 27},
    {"keypad +", 78, 69},
    {"keypad -", 74, 78},
    {"Z", 44, 6},
    {"X", 45, 7},
    {"C", 46, 8},
    {"V", 47, 9},
    {"B", 48, 11},
    {"N", 49, 45},
    {"M", 50, 46},
    {",", 51, 43},
    {".", 52, 47},
    {"/", 53, 44},
    {"F", 33, 3},
    {"G", 34, 5},
    {"H", 35, 4},
    {"J", 36, 38},
    {"K", 37, 40},
    {"L", 38, 37},
    {";", 39, 41},
    {"Return", 28, 36},
    {"Tab", 15, 48},
    {"Space", 57, 49},
    {"Backspace", 14, 51},
    {"left Ctrl (Command)", 29, 55},
    {"left Alt (Option)", 56, 58},
    {"left Super (Control)", 125, 59},
};

TEST(KeyCodes, EveryNamedPhysicalKeyMapsToItsMacCode)
{
    for (const auto& k : namedKeys) {
        EXPECT_EQ(macKeyCodeForEvdev(k.evdev), k.mac) << k.name;
        EXPECT_EQ(macKeyCodeForX11(k.evdev + 8), k.mac) << k.name << " as an X11 keycode";
        EXPECT_EQ(x11KeycodeForMac(k.mac), k.evdev + 8) << k.name;
    }
}

TEST(KeyCodes, UnknownCodesMapToNothingAndNoTwoKeysShareACode)
{
    EXPECT_EQ(macKeyCodeForEvdev(0), std::nullopt);
    EXPECT_EQ(macKeyCodeForEvdev(240), std::nullopt);
    EXPECT_EQ(macKeyCodeForX11(3), std::nullopt);
    EXPECT_EQ(x11KeycodeForMac(52), std::nullopt); // no Mac key has this code
    std::set<std::uint16_t> seen;
    for (std::uint32_t evdev = 0; evdev < 256; ++evdev)
        if (auto mac = macKeyCodeForEvdev(evdev)) {
            EXPECT_TRUE(seen.insert(*mac).second) << "code " << *mac << " twice";
            EXPECT_EQ(x11KeycodeForMac(*mac), evdev + 8);
        }
}

TEST(KeyCodes, KeysReachAViewWithTheirCodeRepeatFlagAndRelease)
{
    std::vector<std::string> log;
    QtStage stage(
        [&] {
            return Text("world").frame(200, 100).onKeyPress(
                [&](const KeyEvent& k) {
                    log.push_back("down " + std::to_string(k.keyCode.value_or(999)) +
                                  (k.isRepeat ? " repeat" : "") + (k.modifiers.shift ? " shift" : ""));
                    return k.keyCode != 53;
                },
                [&](const KeyEvent& k) {
                    log.push_back("up " + std::to_string(k.keyCode.value_or(999)));
                    return true;
                });
        },
        {240, 140});
    stage.input->keyDown(13, "w");
    stage.input->keyDown(13, "w", {}, true);
    stage.input->keyUp(13, "w");
    stage.input->key(123, {}, Modifiers{false, false, false, true});
    EXPECT_EQ(log,
              (std::vector<std::string>{"down 13", "down 13 repeat", "up 13", "down 123 shift", "up 123"}));
}

} // namespace
