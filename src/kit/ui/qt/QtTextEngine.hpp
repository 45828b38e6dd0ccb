#pragma once

#include "kit/ui/TextEngine.hpp"
#include "kit/ui/TextLayoutCache.hpp"

#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <string>

namespace kit::qt {

// Which faces a text takes first: text with CJK characters the CJK families, any other the Latin ones.
enum class Script { cjk, latin };
Script scriptOf(const QString& text);

// The font the kit uses for a description: the Noto families that ship with Debian. CJK text takes
// Noto Sans CJK SC (Noto Serif CJK SC as its serif) first; Latin text Noto Sans (Noto Serif) first,
// with the CJK family behind it for any character it lacks.
QFont makeFont(const Font& font, double scale = 1, Script script = Script::cjk);
// The face Qt draws a description with, as "family style" (for tests).
std::string resolvedFace(const Font& font, Script script = Script::cjk);

class QtTextLayout final : public TextLayout {
  public:
    std::unique_ptr<QTextLayout> layout;
    std::string utf8; // the text laid out, for caret offsets
    void draw(QPainter& painter, Point origin) const;
    Rect caretRect(std::size_t offset) const override;
    std::size_t offsetAt(Point p) const override;
};

// Text shaping and line breaking through QTextLayout. What was shaped lately
// is kept: views rebuilt each frame with unchanged text shape nothing again.
class QtTextEngine final : public TextEngine {
  public:
    std::shared_ptr<const TextLayout> layout(const std::string& text, const TextStyle& style,
                                             std::optional<double> maxWidth,
                                             std::optional<double> maxHeight) override;
    void releaseCaches() override { cache_.clear(); }

  private:
    std::shared_ptr<const TextLayout> shape(const std::string& text, const TextStyle& style,
                                            std::optional<double> maxWidth, std::optional<double> maxHeight);
    TextLayoutCache cache_;
};

// Makes sure a Qt GUI application object exists (offscreen when there is no
// display), as fonts and text need one.
void ensureGuiApplication();

} // namespace kit::qt
