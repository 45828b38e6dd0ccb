#pragma once

#include "kit/ui/Geometry.hpp"

#include <string>
#include <vector>

namespace kit {

// The few texts a world view shows over its own picture, in the window's points (origin top left). They
// belong to the world, not to the interface's view tree: they follow the picture and take no input.
struct UnderlayOverlay {
    enum class Style {
        caption, // a small tag on a dark rounded plate, its frame exactly as given
        notice,  // white text wrapping inside the frame, kept to the frame's bottom edge
        failure, // muted text wrapping inside the frame, centred in it
    };
    struct Label {
        std::string text;
        Style style = Style::caption;
        Rect frame;
        friend bool operator==(const Label&, const Label&) = default;
    };
    std::vector<Label> labels;
    friend bool operator==(const UnderlayOverlay&, const UnderlayOverlay&) = default;
};

} // namespace kit
