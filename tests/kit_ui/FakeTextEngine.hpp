/*
 * Lays text out by arithmetic alone, so expected sizes can be worked out by hand. layout() turns
 * UTF-8 text into one width per character, packs these greedily into lines, cuts the lines to the
 * limits given and derives size and baselines from what is left. Nothing is cached: each call
 * works afresh and raises `calls`.
 */
#pragma once

#include "kit/ui/TextEngine.hpp"

#include <cmath>
#include <string>
#include <vector>

// Deterministic text metrics for layout tests: every character is half the
// font size wide (ASCII) or the full size (anything else), lines are 1.2 sizes
// high with the baseline at 0.9 of that; lines break at any character.
class FakeTextEngine final : public kit::TextEngine {
  public:
    std::shared_ptr<const kit::TextLayout> layout(const std::string& text, const kit::TextStyle& style,
                                                  std::optional<double> maxWidth,
                                                  std::optional<double> maxHeight) override
    {
        ++calls;
        const double size = style.font.size;
        std::vector<double> widths;
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence's length, so the text must be valid UTF-8.
            std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            widths.push_back((c < 0x80 ? size / 2 : size) + style.tracking);
            i += n;
        }
        std::vector<double> lines{0};
        for (double w : widths) {
            // A character wider than maxWidth stays on an empty line instead of leaving it blank.
            if (maxWidth && lines.back() > 0 && lines.back() + w > *maxWidth + 1e-9)
                lines.push_back(0);
            lines.back() += w;
        }
        const double lh = size * 1.2;
        int limit = style.lineLimit ? *style.lineLimit : 1 << 20;
        // n lines need n · lh + (n − 1) · spacing. At size 10 without spacing, a height of 30
        // keeps 2; one line always stays.
        if (maxHeight)
            limit = std::min(limit,
                             std::max(1, int((*maxHeight + style.lineSpacing) / (lh + style.lineSpacing))));
        auto out = std::make_shared<kit::TextLayout>();
        const int kept = std::min<int>(limit, int(lines.size()));
        out->truncated = kept < int(lines.size());
        double widest = 0;
        for (int i = 0; i < kept; ++i)
            widest = std::max(widest, lines[std::size_t(i)]);
        if (maxWidth)
            widest = std::min(widest, *maxWidth);
        // Minimum lines add height only; count and baselines follow the kept lines.
        const int shown = std::max(kept, style.minimumLines);
        out->size = {std::ceil(widest), shown * lh + (shown - 1) * style.lineSpacing};
        out->lineCount = kept;
        out->firstBaseline = lh * 0.9;
        out->lastBaseline = (kept - 1) * (lh + style.lineSpacing) + lh * 0.9;
        out->lastLineWidth = lines[std::size_t(kept - 1)];
        return out;
    }
    int calls = 0;
};
