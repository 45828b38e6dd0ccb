#pragma once

#include "kit/ui/TextEngine.hpp"

#include <QFont>
#include <QPainter>
#include <QTextLayout>

#include <memory>

namespace kit::qt {

// The font the kit uses for a description: the CJK families that ship with
// Debian (Noto Sans CJK SC as the system font, Noto Serif CJK SC as its serif).
QFont makeFont(const Font& font, double scale = 1);

class QtTextLayout final : public TextLayout {
  public:
    std::unique_ptr<QTextLayout> layout;
    void draw(QPainter& painter, Point origin) const;
};

// Text shaping and line breaking through QTextLayout.
class QtTextEngine final : public TextEngine {
  public:
    std::shared_ptr<const TextLayout> layout(const std::string& text, const TextStyle& style,
                                             std::optional<double> maxWidth,
                                             std::optional<double> maxHeight) override;
};

// Makes sure a Qt GUI application object exists (offscreen when there is no
// display), as fonts and text need one.
void ensureGuiApplication();

} // namespace kit::qt
