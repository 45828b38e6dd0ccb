#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace velmora {

class SeaWordsCardSequence;

/// One sea word over the sea, drawn from its sequence's look: the line typing out behind a caret on a
/// soft dark haze, the quoted line's source under it once typed. A click anywhere on the card, its
/// padding included, puts the line away.
struct SeaWordsCard {
    const SeaWordsCardSequence* sequence = nullptr;
    double maxWidth = 560;
    bool compact = false;
    std::function<void()> onDismiss;

    /// The type of the line for a resolved language: size, line spacing and tracking.
    struct Type {
        double size;
        double lineSpacing;
        double tracking;
    };
    static Type type(const std::string& resolvedLanguage, bool compact);
    /// The text a screen reader hears: the line, then " — " and the source when there is one.
    static std::string label(const std::string& text, const std::string* source);

    kit::View body() const;
    operator kit::View() const { return body(); }

    /// The column a line stands in, `width` wide and `topPadding` below the top of its area: the card of
    /// the showing line (nothing while none shows), fading in and out as the line changes.
    static kit::View column(SeaWordsCardSequence* card, double maxWidth, bool compact, double topPadding,
                            double width);
};

} // namespace velmora
