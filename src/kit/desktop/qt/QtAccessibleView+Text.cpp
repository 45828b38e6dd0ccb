// A text field's content for assistive tools: what was typed, where the caret stands and what is selected.
// The kit's headers come before Qt's, whose `emit` keyword would clash with Signal::emit.
#include "kit/ui/ViewHost.hpp"

#include "kit/desktop/qt/QtAccessibleTree.hpp"
#include "kit/desktop/qt/QtAccessibleView.hpp"

#include <algorithm>

namespace kit::qt {

namespace {

// The number of characters (UTF-16 units, as Qt counts them) in the first `bytes` bytes of `text`.
int charactersIn(const std::string& text, std::size_t bytes)
{
    bytes = std::min(bytes, text.size());
    return int(QString::fromUtf8(text.data(), qsizetype(bytes)).size());
}

QString contentOf(const ViewInfo* v)
{
    return v ? QString::fromStdString(v->value) : QString();
}

} // namespace

QtAccessibleView::TextSpan QtAccessibleView::textSpan() const
{
    const ViewInfo* v = info();
    if (!v)
        return {};
    const int end = int(contentOf(v).size());
    const ViewHost& host = tree_->host();
    const std::uint64_t focused = host.focusedKey();
    if (!retired_ && focused != 0 && (focused == v->focusKey || focused == v->key)) {
        if (const auto around = host.textInputSurrounding()) {
            return {std::min(charactersIn(around->text, around->caret), end),
                    std::min(charactersIn(around->text, around->anchor), end)};
        }
    }
    return {end, end};
}

void QtAccessibleView::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const TextSpan span = textSpan();
    const bool selected = selectionIndex == 0 && span.caret != span.anchor;
    *startOffset = selected ? std::min(span.caret, span.anchor) : 0;
    *endOffset = selected ? std::max(span.caret, span.anchor) : 0;
}

int QtAccessibleView::selectionCount() const
{
    const TextSpan span = textSpan();
    return span.caret != span.anchor ? 1 : 0;
}

int QtAccessibleView::cursorPosition() const
{
    return textSpan().caret;
}

QString QtAccessibleView::text(int startOffset, int endOffset) const
{
    const QString content = contentOf(info());
    const int from = std::clamp(startOffset, 0, int(content.size()));
    const int to = endOffset < 0 ? int(content.size()) : std::clamp(endOffset, from, int(content.size()));
    return content.mid(from, to - from);
}

int QtAccessibleView::characterCount() const
{
    return int(contentOf(info()).size());
}

QString QtAccessibleView::attributes(int, int* startOffset, int* endOffset) const
{
    // One run of plain text: no attributes anywhere in it.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace kit::qt
