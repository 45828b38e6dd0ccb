/*
 * Edits UTF-8 text by byte offsets while keeping the caret and anchor on character boundaries.
 * Deletions first stretch the selection over what should go, then record a snapshot and replace
 * the selection, the same path insertion takes. Snapshots must be taken before the text changes,
 * and undo and redo pass them between two stacks. A composition stays apart from the text and is
 * merged only in the displayed copy.
 */
#include "kit/ui/TextEditBuffer.hpp"

#include <algorithm>

namespace kit {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: é is C3 A9, and A9 & C0 gives 80.
bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Words for caret movement: runs of letters and digits (any non-ASCII
// character counts as one, so each Chinese character is a step).
bool isWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
           c == '_';
}

} // namespace

std::size_t TextEditBuffer::clampToBoundary(std::size_t i) const
{
    i = std::min(i, text_.size());
    while (i > 0 && i < text_.size() && isContinuation(text_[i]))
        --i;
    return i;
}

std::size_t TextEditBuffer::previousBoundary(std::size_t i) const
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && isContinuation(text_[i]))
        --i;
    return i;
}

std::size_t TextEditBuffer::nextBoundary(std::size_t i) const
{
    if (i >= text_.size())
        return text_.size();
    ++i;
    while (i < text_.size() && isContinuation(text_[i]))
        ++i;
    return i;
}

// Skips separators backwards, then takes one non-ASCII character or a whole ASCII run. In "ab, 中"
// (7 bytes), 7 gives 4, and 4 gives 0.
std::size_t TextEditBuffer::wordStart(std::size_t i) const
{
    while (i > 0 && !isWordByte(text_[previousBoundary(i)]))
        i = previousBoundary(i);
    if (i > 0 && static_cast<unsigned char>(text_[previousBoundary(i)]) >= 0x80)
        return previousBoundary(i);
    while (i > 0 && isWordByte(text_[previousBoundary(i)]) &&
           static_cast<unsigned char>(text_[previousBoundary(i)]) < 0x80)
        i = previousBoundary(i);
    return i;
}

std::size_t TextEditBuffer::wordEnd(std::size_t i) const
{
    while (i < text_.size() && !isWordByte(text_[i]))
        i = nextBoundary(i);
    if (i < text_.size() && static_cast<unsigned char>(text_[i]) >= 0x80)
        return nextBoundary(i);
    while (i < text_.size() && isWordByte(text_[i]) && static_cast<unsigned char>(text_[i]) < 0x80)
        i = nextBoundary(i);
    return i;
}

// The early return matters: the field syncs on each access, and going on with equal text would
// drop the composition and split the typing run.
void TextEditBuffer::sync(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    caret_ = clampToBoundary(caret_);
    anchor_ = clampToBoundary(anchor_);
    marked_.clear();
    markedCursor_ = 0;
    typingRun_ = false;
}

void TextEditBuffer::remember(bool typing)
{
    // The run's first snapshot already covers this edit. Redo needs no clearing here, as it was
    // emptied when the run began and travel ends any run.
    if (typing && typingRun_)
        return;
    undo_.push_back({text_, caret_});
    if (undo_.size() > undoLimit)
        undo_.erase(undo_.begin());
    redo_.clear();
    typingRun_ = typing;
}

void TextEditBuffer::replaceSelection(const std::string& s)
{
    const std::size_t start = selectionStart();
    text_.replace(start, selectionEnd() - start, s);
    caret_ = anchor_ = start + s.size();
}

void TextEditBuffer::insert(const std::string& s)
{
    marked_.clear();
    markedCursor_ = 0;
    if (s.empty() && !hasSelection())
        return;
    // Typing coalesces into one undo step per word: the first letter after a
    // space or a new line starts the next one.
    const bool blank = !s.empty() && s.find_first_not_of(" \n") == std::string::npos;
    // Text mixing blanks and letters, such as a pasted "a b", gets its own step. Typing "hi yo"
    // into an empty buffer records "" and "hi ", so one undo leaves "hi ".
    const bool plainTyping = !hasSelection() && (blank || s.find_first_of(" \n") == std::string::npos);
    if (plainTyping && !blank && afterBlank_)
        typingRun_ = false;
    remember(plainTyping);
    replaceSelection(s);
    afterBlank_ = plainTyping && blank;
}

void TextEditBuffer::deleteBackward(bool wholeWord)
{
    if (!hasSelection()) {
        if (caret_ == 0)
            return;
        anchor_ = wholeWord ? wordStart(caret_) : previousBoundary(caret_);
    }
    // The snapshot keeps only text and caret; the caret has not moved yet, so undo puts it back
    // where it was.
    remember(false);
    replaceSelection({});
}

void TextEditBuffer::deleteForward()
{
    if (!hasSelection()) {
        if (caret_ >= text_.size())
            return;
        anchor_ = nextBoundary(caret_);
    }
    remember(false);
    replaceSelection({});
}

void TextEditBuffer::move(Move m, bool extend)
{
    typingRun_ = false;
    std::size_t to = caret_;
    switch (m) {
    case Move::left:
        // Without Shift, a selection collapses to its start.
        to = hasSelection() && !extend ? selectionStart() : previousBoundary(caret_);
        break;
    case Move::right:
        to = hasSelection() && !extend ? selectionEnd() : nextBoundary(caret_);
        break;
    case Move::wordLeft:
        to = wordStart(caret_);
        break;
    case Move::wordRight:
        to = wordEnd(caret_);
        break;
    case Move::start:
        to = 0;
        break;
    case Move::end:
        to = text_.size();
        break;
    }
    setCaret(to, extend);
}

void TextEditBuffer::setCaret(std::size_t offset, bool extend)
{
    caret_ = clampToBoundary(offset);
    if (!extend)
        anchor_ = caret_;
}

void TextEditBuffer::selectAll()
{
    anchor_ = 0;
    caret_ = text_.size();
}

void TextEditBuffer::selectWord(std::size_t offset)
{
    offset = clampToBoundary(offset);
    // Steps past the character first, since wordStart looks backwards: in "ab cd", offset 3
    // becomes 4 and gives 3, where 3 itself would give 0.
    anchor_ = wordStart(offset < text_.size() ? nextBoundary(offset) : offset);
    caret_ = std::max(anchor_, wordEnd(offset));
}

bool TextEditBuffer::travel(std::vector<Snapshot>& from, std::vector<Snapshot>& to)
{
    if (from.empty())
        return false;
    // Saved before it is overwritten, so the opposite call can return to it.
    to.push_back({text_, caret_});
    text_ = from.back().text;
    caret_ = anchor_ = from.back().caret;
    from.pop_back();
    typingRun_ = false;
    return true;
}

bool TextEditBuffer::undo()
{
    return travel(undo_, redo_);
}

bool TextEditBuffer::redo()
{
    return travel(redo_, undo_);
}

void TextEditBuffer::setMarked(std::string marked, std::size_t cursor)
{
    marked_ = std::move(marked);
    markedCursor_ = std::min(cursor, marked_.size());
}

std::string TextEditBuffer::displayed() const
{
    if (marked_.empty())
        return text_;
    std::string out = text_;
    out.replace(selectionStart(), selectionEnd() - selectionStart(), marked_);
    return out;
}

// In "hello" with bytes 1 to 3 selected, marking "xy" with cursor 2 shows "hxylo" and puts the
// caret at 3.
std::size_t TextEditBuffer::displayedCaret() const
{
    return marked_.empty() ? caret_ : selectionStart() + markedCursor_;
}

} // namespace kit
