/*
 * Turns layout facts into text for reports. `describe` builds one line from the kind's name, the
 * identifier, the text and the rectangles, and describeFaults joins the lines of those facts that
 * are not marked as allowed.
 */
#include "kit/ui/LayoutFact.hpp"

#include <cstdio>

namespace kit {

const char* toString(LayoutFact::Kind kind)
{
    switch (kind) {
    case LayoutFact::Kind::elided:
        return "elided";
    case LayoutFact::Kind::wordBroken:
        return "word broken";
    case LayoutFact::Kind::outOfReach:
        return "out of reach";
    case LayoutFact::Kind::underScrollBar:
        return "under a scroll bar";
    case LayoutFact::Kind::overlap:
        return "overlap";
    case LayoutFact::Kind::wrapped:
        return "wrapped";
    case LayoutFact::Kind::cutBySheet:
        return "cut by a sheet";
    case LayoutFact::Kind::onlySideways:
        return "only sideways";
    case LayoutFact::Kind::scrollsUnseen:
        return "scrolls unseen";
    }
    // Reached just for a value outside the enumerators. With no default case, compilers can warn
    // when a new kind lacks a name.
    return "?";
}

std::string LayoutFact::describe() const
{
    // This buffer is used twice, first for the frame and then for `shown`, so the first text must
    // be appended before the second is written.
    char where[160];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f, %.0f x %.0f)", frame.x, frame.y, frame.width,
                  frame.height);
    std::string line = toString(kind);
    if (!identifier.empty())
        line += " [" + identifier + "]";
    line += " \"" + text + "\"" + where;
    // Kinds without a second rectangle clear the buffer; otherwise the frame's position would be
    // appended again below.
    if (kind == Kind::outOfReach)
        std::snprintf(where, sizeof where, " outside (%.0f, %.0f, %.0f x %.0f)", shown.x, shown.y,
                      shown.width, shown.height);
    else if (kind == Kind::underScrollBar)
        std::snprintf(where, sizeof where, " below the bar (%.0f, %.0f, %.0f x %.0f)", shown.x, shown.y,
                      shown.width, shown.height);
    else if (kind == Kind::overlap)
        std::snprintf(where, sizeof where, " over (%.0f, %.0f, %.0f x %.0f)", shown.x, shown.y, shown.width,
                      shown.height);
    else if (kind == Kind::cutBySheet)
        std::snprintf(where, sizeof where, " by the edge of the sheet (%.0f, %.0f, %.0f x %.0f)", shown.x,
                      shown.y, shown.width, shown.height);
    else if (kind == Kind::onlySideways)
        std::snprintf(where, sizeof where, " beyond the unscrolled view (%.0f, %.0f, %.0f x %.0f)", shown.x,
                      shown.y, shown.width, shown.height);
    else
        where[0] = 0;
    // The other text goes in before the rectangle, so an overlap reads: at (frame) with B over
    // (shown).
    if (kind == Kind::overlap)
        line += " with " + other;
    line += where;
    if (allowed)
        line += " (allowed)";
    return line;
}

std::string describeFaults(const std::vector<LayoutFact>& facts)
{
    std::string out;
    for (const auto& f : facts)
        if (f.isFault())
            out += f.describe() + "\n";
    return out;
}

} // namespace kit
