/*
 * Fills and maintains the form for the next round's intention: title, task, first step, minimum
 * and minutes. The proposed step and the carried minimum each have an "automatic" twin that
 * remembers what the form itself put in. While a field equals its twin, a change of title or task
 * may replace it; once the user edits it, it is left alone. Code that fills these fields must
 * therefore keep the twins in step.
 */
#include "velmora/sheets/IntentForm.hpp"

#include "kit/foundation/Text.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/sheets/WholeMinutes.hpp"

#include <algorithm>

namespace velmora {
namespace {

using tessavin::DailyTask;

// A finished task counts as not found, as does a missing id. The pointer leads into the given
// vector and is valid only while that vector is unchanged.
const DailyTask* openTask(const std::vector<DailyTask>& tasks, const std::optional<kit::UUID>& id)
{
    if (!id) {
        return nullptr;
    }
    auto found = std::find_if(tasks.begin(), tasks.end(),
                              [&](const DailyTask& t) { return t.id == *id && !t.isComplete; });
    return found == tasks.end() ? nullptr : &*found;
}

const DailyTask* firstOpenTask(const std::vector<DailyTask>& tasks)
{
    auto found = std::find_if(tasks.begin(), tasks.end(), [](const DailyTask& t) { return !t.isComplete; });
    return found == tasks.end() ? nullptr : &*found;
}

std::string proposedStep(const AppModel& model, const std::string& title,
                         const std::optional<kit::UUID>& task)
{
    return model.suggestedFirstStep(title, task).value_or("");
}

} // namespace

IntentForm IntentForm::filled(const AppModel& model)
{
    const auto& snapshot = model.snapshot.get();
    IntentForm form;
    // A requested length applies to this form alone: with 10 requested and 25 in the settings,
    // minutes is 10 and preferredMinutes stays 25.
    form.minutes = model.intentMinutes.get().value_or(snapshot.settings.workMinutes());
    form.preferredMinutes = snapshot.settings.workMinutes();
    const DailyTask* requested = openTask(snapshot.tasks, model.intentTaskID.get());
    const DailyTask* important = openTask(snapshot.tasks, snapshot.importantTaskID);
    std::optional<std::string> carried = model.intentFirstStep.get();
    // An empty carried step is treated as none, so it can neither blank the title nor wipe the
    // proposed step.
    if (carried && carried->empty()) {
        carried.reset();
    }
    // A step carried without an open requested task becomes the title itself, and no task is
    // selected, not even the important one.
    if (carried && !requested) {
        form.title = *carried;
        form.selectedTaskID.reset();
    } else {
        // Order of preference: the requested task, then the important one, then the first still
        // open. With none of them the title stays empty.
        const DailyTask* chosen = requested   ? requested
                                  : important ? important
                                              : firstOpenTask(snapshot.tasks);
        if (chosen) {
            form.title = chosen->title;
            form.selectedTaskID = chosen->id;
        }
    }
    // The proposal depends on title and task, so it comes after both. A carried step then replaces
    // firstAction but not automaticStep, which marks it as the user's own.
    form.firstAction = proposedStep(model, form.title, form.selectedTaskID);
    form.automaticStep = form.firstAction;
    if (carried) {
        form.firstAction = *carried;
    }
    return form;
}

void IntentForm::changeTitle(std::string text, const AppModel& model)
{
    title = std::move(text);
    if (selectedTaskID) {
        const auto& tasks = model.snapshot.get().tasks;
        // Compared without outer spaces, so typing "Write " keeps the task "Write" selected, while
        // "Write more" lets go of it.
        const std::string wanted = kit::trimmed(title);
        const bool stillNamed = std::any_of(tasks.begin(), tasks.end(), [&](const DailyTask& t) {
            return t.id == *selectedTaskID && t.title == wanted;
        });
        if (!stillNamed) {
            selectedTaskID.reset();
        }
    }
    refreshAutomaticDetails(model);
}

void IntentForm::changeTask(std::optional<kit::UUID> taskID, const AppModel& model)
{
    selectedTaskID = taskID;
    refreshAutomaticDetails(model);
}

void IntentForm::continueLastStep(const AppModel& model)
{
    const auto& snapshot = model.snapshot.get();
    title = snapshot.intention;
    minimum = snapshot.minimum;
    // Marks the old minimum as automatic, so that moving on to another title clears it unless the
    // user has edited it.
    automaticMinimum = minimum;
    selectedTaskID = model.lastIntentionTaskID();
    firstAction = proposedStep(model, title, selectedTaskID);
    automaticStep = firstAction;
}

void IntentForm::refreshAutomaticDetails(const AppModel& model)
{
    // If "Open the file" was proposed and still stands, the new proposal replaces it; an edited
    // step stays. The twin takes the new proposal either way.
    const std::string step = proposedStep(model, title, selectedTaskID);
    if (firstAction == automaticStep) {
        firstAction = step;
    }
    automaticStep = step;
    // Still the last round if the title matches and the task is either unset or the same; its
    // minimum then remains.
    const bool sameRound = kit::trimmed(title) == model.snapshot.get().intention &&
                           (!selectedTaskID || selectedTaskID == model.lastIntentionTaskID());
    if (!sameRound && minimum == automaticMinimum) {
        minimum.clear();
        automaticMinimum.clear();
    }
}

bool IntentForm::canConfirm() const
{
    return !kit::trimmed(title).empty();
}

std::string IntentForm::confirmTitle(double minutes)
{
    // The test is made on the finished text, so the singular wording appears exactly when the
    // number shown is 1.
    const std::string whole = minutesText(minutes);
    if (whole == "1") {
        return L10n::text("开始这 1 分钟  →");
    }
    return L10n::format("开始这 {0} 分钟  →", whole);
}

} // namespace velmora
