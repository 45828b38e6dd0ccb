#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AppModel;

// The sheet every work round begins in: what the round is for, an optional first step and smallest
// result, and its minutes. It fills itself from what opened it each time it is shown and writes nothing;
// the confirm hands the form to the model, which closes the sheet when it accepts the round and leaves it
// open when it refuses.
struct IntentSheet {
    std::shared_ptr<AppModel> model;
    std::function<void()> dismiss;
    // The hour the start suggestions are ranked for; the system clock when absent.
    std::shared_ptr<const kit::WallClock> wallClock;
    // The height of the window the suggestion strip lays itself out for; none: the full strip.
    std::function<std::optional<double>()> layoutWindowHeight;

    static constexpr double sheetWidth = 554;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
