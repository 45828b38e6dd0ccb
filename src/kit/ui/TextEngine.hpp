#pragma once

#include "kit/ui/Font.hpp"
#include "kit/ui/Geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {

enum class TextAlignment { leading, center, trailing };

struct TextStyle {
    Font font;
    double tracking = 0;    // extra space after every character, points
    double lineSpacing = 0; // extra space between lines, points
    std::optional<int> lineLimit;
    int minimumLines = 0; // reserve at least this many lines (a growing field)
    double minimumScaleFactor = 1;
    TextAlignment alignment = TextAlignment::leading;
    bool underline = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A shaped block of text ready to draw. Made by a TextEngine; drawn by a Canvas
// of the same backend.
class TextLayout {
  public:
    virtual ~TextLayout() = default;
    Size size;                // the block's bounds
    double firstBaseline = 0; // from the top of the block
    double lastBaseline = 0;
    double lastLineWidth = 0; // where a caret after the text goes
    int lineCount = 0;
    bool truncated = false; // a run cut short with an ellipsis
    std::string shownText;  // what a cut run shows, its ellipsis included; empty when nothing is cut
    // A line ends between two letters of one Latin word: the word was too
    // long for the width and broke where it had no break. Breaks between
    // ideographs are ordinary line breaks and do not count.
    bool brokeInsideWord = false;
    double appliedScale = 1; // font scale used to fit (minimum scale factor)
    // A digest of what was shaped (text, style, bounds); equal digests draw
    // the same. Zero when the engine does not say.
    std::uint64_t contentDigest = 0;

    // Caret geometry for editing, relative to the block's top-left: the caret
    // before the character at `offset` (UTF-8 bytes), and the offset nearest a
    // point. An engine without glyph positions puts the caret after the text.
    virtual Rect caretRect(std::size_t) const
    {
        const double lineHeight = lineCount > 0 ? size.height / lineCount : size.height;
        return {lastLineWidth, lastBaseline - lineHeight * 0.8, 1, lineHeight};
    }
    virtual std::size_t offsetAt(Point) const { return 0; }
};

// Shapes and measures text. `maxWidth` absent means one line per paragraph
// (no wrapping); `maxHeight` limits how many lines are kept.
class TextEngine {
  public:
    virtual ~TextEngine() = default;
    virtual std::shared_ptr<const TextLayout> layout(const std::string& text, const TextStyle& style,
                                                     std::optional<double> maxWidth,
                                                     std::optional<double> maxHeight) = 0;
    // Lets go of what it keeps only to shape again faster (layouts of text shown lately, a closed sheet's
    // among them); the layouts views hold stay theirs, and what is shown next is shaped again.
    virtual void releaseCaches() {}
};

} // namespace kit
