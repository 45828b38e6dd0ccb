#pragma once

#include "kit/ui/TextEngine.hpp"
#include "kit/ui/TextLayoutCache.hpp"

#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <string>

namespace kit::qt {

// The font the kit uses for a description: the CJK families that ship with
// Debian (Noto Sans CJK SC as the system font, Noto Serif CJK SC as its serif).
QFont makeFont(const Font& font, double scale = 1);
// The face Qt draws a description with, as "family style" (for tests).
std::string resolvedFace(const Font& font);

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

  private:
    std::shared_ptr<const TextLayout> shape(const std::string& text, const TextStyle& style,
                                            std::optional<double> maxWidth, std::optional<double> maxHeight);
    TextLayoutCache cache_;
};

// Makes sure a Qt GUI application object exists (offscreen when there is no
// display), as fonts and text need one.
void ensureGuiApplication();

} // namespace kit::qt
