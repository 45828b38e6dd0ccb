#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

/// The words that follow the shared breathing curve during a rest. It measures nothing: with reduced
/// motion it is one still line, otherwise it settles for 8 s and then names the half of the breath.
struct BreathingCaption {
    enum class Presentation { standard, immersive };

    struct Content {
        std::string title;
        std::string detail;
        std::string accessibilityLabel;

        friend bool operator==(const Content&, const Content&) = default;
    };

    kit::Date epoch;
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool reducedMotion = false;
    Presentation presentation = Presentation::standard;

    /// The caption for one moment; `systemReduceMotion` is the desktop's own setting. Texts are shown
    /// through the translation table.
    Content caption(kit::Date date, bool systemReduceMotion) const;
    /// The caption's view for one moment.
    kit::View body(kit::Date date, bool systemReduceMotion) const;
    bool isStill(bool systemReduceMotion) const { return reducedMotion || systemReduceMotion; }
};

} // namespace velmora
