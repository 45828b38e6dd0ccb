#pragma once

#include "kit/ui/Geometry.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Something a laid-out window does not show as written: a text cut short with
// an ellipsis, a line broken inside a word, a view that lies (partly) outside
// the window or a clip around it with no scroll view to bring it in, a scroll
// bar drawn over a text or a control, two texts drawn over each other, a text meant for
// one line that wrapped, a line of the window that a sheet's bottom edge cuts
// across, a view a person reaches only by scrolling sideways, a scroll view
// with more below its edge and no sign that it scrolls. Tests and the
// acceptance runner read these; nothing of them is drawn.
struct LayoutFact {
    enum class Kind {
        elided,
        wordBroken,
        outOfReach,
        underScrollBar,
        overlap,
        wrapped,
        cutBySheet,
        onlySideways,
        scrollsUnseen
    };
    Kind kind = Kind::elided;
    std::uint64_t key = 0;
    std::string text;       // the text concerned, or the texts inside the view out of reach
    std::string identifier; // the accessibility identifier of the view or the nearest one around it
    Rect frame;             // window points
    Rect shown; // the part of the window the view could show in (out of reach), the scroll bar over it,
                // the other text's rectangle (overlap), the sheet's card (cut by a sheet), or what the
                // scroll view around shows unscrolled (only sideways)
    std::string other; // overlap: the other text and its identifier
    // The view says its texts may be elided (a user's own words in a row of
    // fixed width), or the scroll view around says it scrolls sideways on
    // purpose (a strip of cards): by design, not a fault.
    bool allowed = false;

    bool isFault() const { return !allowed; }
    // One line for a report: kind, identifier, text and where.
    std::string describe() const;
};

const char* toString(LayoutFact::Kind kind);
// The faults among `facts`, one line each; empty when there are none.
std::string describeFaults(const std::vector<LayoutFact>& facts);

} // namespace kit
