#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class AppModel;

// The sheet that closes a work round: was the smallest goal reached, is the whole task done, what is the
// first step after coming back, and how to rest. It writes nothing while open; the confirm writes every
// answer in one go and, while the round's work is still under way, begins the rest.
struct WrapUpSheet {
    std::shared_ptr<AppModel> model;
    // The wall time stamped on the goal's answer.
    std::shared_ptr<const kit::WallClock> wallClock;
    std::function<void()> dismiss;

    static constexpr double sheetWidth = 580;

    // The round's work is still under way: working or wrap-up, or paused out of one of them.
    static bool isClosingWork(const tessavin::SessionSnapshot& snapshot);

    // What the user answered in the sheet.
    struct Answers {
        std::optional<bool> achieved;
        bool wholeTaskComplete = false;
        std::string nextStep;
    };
    // The answers the sheet opens with: the round's earlier answer and the stored next step.
    static Answers initialAnswers(const tessavin::SessionSnapshot& snapshot);
    // Writes the answers in order, saving after each step, and begins the rest when closing work.
    static void confirm(AppModel& model, const Answers& answers, kit::Date now);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
