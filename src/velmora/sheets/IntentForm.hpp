#pragma once

#include "kit/foundation/Uuid.hpp"

#include <optional>
#include <string>

namespace velmora {

class AppModel;

// What the intent sheet holds while it is open, and the rules that keep the text it filled in by itself
// apart from the text the user typed: a proposed first step follows the title, a typed one stays; a
// minimum filled in from the last round is cleared once the title leaves that round's intention.
// Nothing here writes the record.
struct IntentForm {
    std::string title;
    std::string minimum;
    std::string firstAction;
    double minutes = 40;
    double preferredMinutes = 40;
    bool showDetails = false;
    std::string automaticStep;
    std::string automaticMinimum;
    std::optional<kit::UUID> selectedTaskID;

    // The form as the sheet opens: the opened task, carried step and minutes, else the day's important or
    // first unfinished task, with the step that continues the record's intention.
    static IntentForm filled(const AppModel& model);

    // A new title typed or picked: a title that no longer names the selected task detaches it.
    void changeTitle(std::string text, const AppModel& model);
    void changeTask(std::optional<kit::UUID> taskID, const AppModel& model);
    // Takes up the record's last intention, its minimum and its task.
    void continueLastStep(const AppModel& model);
    // Re-proposes the first step and drops a filled-in minimum that no longer belongs to the title.
    void refreshAutomaticDetails(const AppModel& model);

    // The confirm may be pressed: the title holds more than white space.
    bool canConfirm() const;
    // "开始这 1 分钟  →", else "开始这 {0} 分钟  →" with the whole minutes.
    static std::string confirmTitle(double minutes);

    friend bool operator==(const IntentForm&, const IntentForm&) = default;
};

} // namespace velmora
