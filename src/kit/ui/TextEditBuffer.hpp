#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

// The editing state of a text field: its text (UTF-8), the caret and the
// selection's other end (byte offsets on character boundaries), an input
// method's composition shown at the caret, and the undo history. Typing runs
// coalesce into one undo step; any other edit starts a new one.
class TextEditBuffer {
  public:
    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string selectedText() const
    {
        return text_.substr(selectionStart(), selectionEnd() - selectionStart());
    }

    // The text changed from outside (the bound value): the caret stays where
    // it can; a changed text ends the composition and the typing run.
    void sync(const std::string& text);

    // Replaces the selection with `s` (ends any composition).
    void insert(const std::string& s);
    void deleteBackward(bool wholeWord = false);
    void deleteForward();

    enum class Move { left, right, wordLeft, wordRight, start, end };
    void move(Move m, bool extend);
    void setCaret(std::size_t offset, bool extend);
    void selectAll();
    void selectWord(std::size_t offset);

    bool undo();
    bool redo();

    // Input-method composition: shown at the caret, not part of the text.
    void setMarked(std::string marked, std::size_t cursor);
    const std::string& marked() const { return marked_; }
    // The text as shown: the composition in place of the selection.
    std::string displayed() const;
    // The caret's offset in `displayed()`.
    std::size_t displayedCaret() const;

  private:
    struct Snapshot {
        std::string text;
        std::size_t caret = 0;
    };
    void remember(bool typing);
    // Steps back or forth in the history: restores `from`'s last state, keeping this one in `to`.
    bool travel(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void replaceSelection(const std::string& s);
    std::size_t previousBoundary(std::size_t i) const;
    std::size_t nextBoundary(std::size_t i) const;
    std::size_t wordStart(std::size_t i) const;
    std::size_t wordEnd(std::size_t i) const;
    std::size_t clampToBoundary(std::size_t i) const;

    std::string text_;
    std::size_t caret_ = 0, anchor_ = 0;
    std::string marked_;
    std::size_t markedCursor_ = 0;
    std::vector<Snapshot> undo_, redo_;
    bool typingRun_ = false;
    bool afterBlank_ = false; // the last thing typed was a space or a new line
    static constexpr std::size_t undoLimit = 100;
};

} // namespace kit
