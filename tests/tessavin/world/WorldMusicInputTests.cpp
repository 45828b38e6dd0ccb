/*
 * Checks how key events turn into note events, driving the input object directly with numeric key
 * codes. A bound key starts its note on the first press and stops it on release. In between, the
 * key counts as held, and further presses are consumed without a second note. Clearing drops the
 * held keys and returns the releases still owed.
 */
#include "tessavin/world/WorldMusicInput.hpp"

#include <gtest/gtest.h>

namespace {

using tessavin::WorldMusicInput;
using Event = WorldMusicInput::Event;

TEST(WorldMusicInput, EveryBoundKeyPlaysItsNoteOnceUntilReleased)
{
    struct Row {
        const char* label;
        std::uint16_t keyCode;
        int note;
    };
    const Row rows[] = {{"Z", 6, 0},  {"X", 7, 1},   {"C", 8, 2},   {"V", 9, 3},   {"B", 11, 4},
                        {"N", 45, 5}, {"M", 46, 6},  {",", 43, 7},  {".", 47, 8},  {"/", 44, 9},
                        {"A", 0, 10}, {"S", 1, 11},  {"D", 2, 12},  {"F", 3, 13},  {"G", 5, 14},
                        {"H", 4, 15}, {"J", 38, 16}, {"K", 40, 17}, {"L", 37, 18}, {";", 41, 19}};
    // The sizes must match first, because the loop indexes the bindings by row and would otherwise
    // read past their end or leave some unchecked.
    ASSERT_EQ(WorldMusicInput::bindings.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(WorldMusicInput::bindings[i], (WorldMusicInput::Binding{row.keyCode, row.label, row.note}));
        // A fresh object for each row keeps one key's held state from affecting the next.
        WorldMusicInput input;
        EXPECT_EQ(input.keyDown(row.keyCode, false), Event::noteOn(row.note)) << row.label;
        EXPECT_EQ(input.keyDown(row.keyCode, true), Event::consumed()) << row.label;
        // Not flagged as a repeat, yet the key is still held, so the note must not start again.
        EXPECT_EQ(input.keyDown(row.keyCode, false), Event::consumed())
            << row.label << " after a lost key-up";
        EXPECT_EQ(input.keyUp(row.keyCode), Event::noteOff(row.note)) << row.label;
        EXPECT_EQ(input.keyUp(row.keyCode), Event::passThrough()) << row.label;
    }
}

TEST(WorldMusicInput, OtherKeysPassThrough)
{
    WorldMusicInput input;
    for (const std::uint16_t keyCode :
         {std::uint16_t{12} /* Q */, std::uint16_t{36} /* Return */, std::uint16_t{123} /* left arrow */,
          std::uint16_t{126} /* up arrow */, std::uint16_t{500}}) {
        EXPECT_EQ(input.keyDown(keyCode, false), Event::passThrough()) << keyCode;
        EXPECT_EQ(input.keyDown(keyCode, true), Event::passThrough()) << keyCode;
        EXPECT_EQ(input.keyUp(keyCode), Event::passThrough()) << keyCode;
    }
    EXPECT_TRUE(input.heldKeys().empty());
}

TEST(WorldMusicInput, ClearReleasesHeldNotesInAscendingOrder)
{
    WorldMusicInput input;
    EXPECT_TRUE(input.clear().empty());
    // Pressed with the higher note first (19, then 10), so the expected result shows sorting by
    // note, not press order.
    input.keyDown(41, false); // ";"
    input.keyDown(0, false);  // "A"
    EXPECT_EQ(input.clear(), (std::vector<Event>{Event::noteOff(10), Event::noteOff(19)}));
    EXPECT_TRUE(input.heldKeys().empty());
    // The note-offs were already handed out by the clear, so a late key-up must not produce a
    // second one.
    EXPECT_EQ(input.keyUp(41), Event::passThrough());
    EXPECT_EQ(input.keyUp(0), Event::passThrough());
}

} // namespace
