#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/ui/View.hpp"
#include "velmora/app/RestGuidance.hpp"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

/// What covers the screen during a rest, over the world its host draws: the label and the remaining time,
/// the guidance for the chosen activity, the first step for the return (or its editor) and the exit,
/// postpone and closing-sentence buttons. An away-from-screen rest dims once it is 30 s old.
struct RestImmersionOverlay {
    std::optional<std::string> timeText;
    RestGuidance guidance = RestGuidance::prompt;
    std::string recoveryChoice;
    kit::Date breathingEpoch;
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool reducedMotion = false;
    std::function<void()> onExit;
    bool escapeEndsRest = false;
    /// The top row begins at least this far down (the window's header may stand above it).
    double topInset = 0;
    std::function<void()> onWrapUp;   ///< empty: absent
    std::function<void()> onPostpone; ///< empty: no postpone button
    std::optional<std::string> nextStep;
    std::function<void(const std::string&)> onSaveNextStep; ///< empty: the first step cannot be edited
    /// The wall clock the caption and the dim read.
    std::function<kit::Date()> now;

    kit::View body() const;

    /// Whether the away-from-screen dim is on at `date`: the rest is that guidance and 30 s old. It only
    /// grows with time, so once on it stays on until the inputs change.
    static bool dims(RestGuidance guidance, kit::Date epoch, kit::Date date);
    /// The one line shown while dimmed.
    static const char* awayLine(std::string_view choice);
    /// The activity's description sentence.
    static const char* recoveryDescription(std::string_view choice);
};

} // namespace velmora
