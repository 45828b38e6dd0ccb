/*
 * Drives the editing buffer directly, with no view around it, through caret moves, outside
 * changes, composition and undo. Caret positions are byte offsets into UTF-8 text, so the expected
 * numbers count three for each Chinese character.
 */
#include "kit/ui/TextEditBuffer.hpp"

#include <gtest/gtest.h>

using namespace kit;
using Move = TextEditBuffer::Move;

namespace {

TEST(TextEditBuffer, CaretStepsWholeCharactersAndWords)
{
    TextEditBuffer b;
    // Byte offsets: 写 0–3, space 3–4, hello 4–9, comma and space 9–11, 世 11–14, 界 14–17.
    b.insert("写 hello, 世界");
    b.move(Move::start, false);
    b.move(Move::right, false);
    EXPECT_EQ(b.caret(), 3u) << "one Chinese character is three bytes and one step";
    b.move(Move::wordRight, false);
    EXPECT_EQ(b.caret(), 9u) << "after hello";
    b.move(Move::wordRight, false);
    EXPECT_EQ(b.caret(), 14u) << "each Chinese character is a word of its own";
    b.move(Move::wordLeft, true);
    EXPECT_EQ(b.selectedText(), "世");
    b.move(Move::left, false);
    EXPECT_EQ(b.caret(), 11u) << "Left without Shift collapses the selection to its start";
    b.deleteBackward(true);
    EXPECT_EQ(b.text(), "写 世界") << "Option-Backspace takes the word and the punctuation after it";
}

TEST(TextEditBuffer, OutsideChangesKeepTheCaretOnACharacterBoundary)
{
    TextEditBuffer b;
    b.insert("中文字");
    b.sync("中x"); // shorter, and the old caret (9) falls past it
    EXPECT_EQ(b.caret(), 4u);
    // Offset 2 lies within the bytes 0–3 of 中, so the caret goes back to 0.
    b.setCaret(2, false); // inside the first character
    EXPECT_EQ(b.caret(), 0u);
    b.setMarked("pin", 3);
    b.sync("other");
    EXPECT_EQ(b.marked(), "") << "a changed text ends the composition";
}

TEST(TextEditBuffer, CompositionReplacesTheSelectionOnlyWhenCommitted)
{
    TextEditBuffer b;
    b.insert("abcd");
    b.setCaret(1, false);
    b.setCaret(3, true);
    b.setMarked("ni", 1);
    EXPECT_EQ(b.text(), "abcd");
    // The marked "ni" stands in for the selected "bc" on display only; its caret 1 lands at 1 + 1
    // = 2.
    EXPECT_EQ(b.displayed(), "anid");
    EXPECT_EQ(b.displayedCaret(), 2u);
    b.insert("你");
    EXPECT_EQ(b.text(), "a你d");
    EXPECT_EQ(b.marked(), "");
    EXPECT_TRUE(b.undo());
    EXPECT_EQ(b.text(), "abcd");
    EXPECT_TRUE(b.redo());
    EXPECT_EQ(b.text(), "a你d");
}

TEST(TextEditBuffer, UndoHistoryIsBounded)
{
    TextEditBuffer b;
    for (int i = 0; i < 150; ++i) {
        b.insert("x");
        b.deleteBackward();
    }
    int undone = 0;
    while (b.undo())
        ++undone;
    EXPECT_EQ(undone, 100);
    // The loop above left undone edits to redo, which this insertion must clear.
    b.insert("y");
    EXPECT_FALSE(b.redo()) << "a new edit drops what could be redone";
}

} // namespace
