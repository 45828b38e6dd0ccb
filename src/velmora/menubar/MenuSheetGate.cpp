/*
 * Decides whether a menu action runs now, waits in the model or is dropped, depending on an open
 * session sheet and on a coming exit. revealFirst and openCheck both lead into gated.
 */
#include "velmora/menubar/MenuSheetGate.hpp"

#include "velmora/app/AppModel.hpp"

namespace velmora::MenuSheetGate {

namespace {

void reveal(const Reveal& action)
{
    if (action) {
        action();
    }
}

} // namespace

void gated(AppModel& model, const std::function<void()>& action, const Reveal& revealWorld)
{
    const bool sheetOpen = model.hasSessionSheet();
    if (sheetOpen) {
        reveal(revealWorld);
    }
    // Tested after the first reveal, so with a sheet open the window still comes forward although
    // the action is dropped.
    if (model.isPreparingToExit) {
        return;
    }
    if (!sheetOpen) {
        action();
        return;
    }
    model.parkMenuAction(action);
    // Parking closes the settings sheet, whose dismissal then runs the action at once.
    if (model.showSettings) {
        // The action must be parked before this, or the dismissal would find nothing to run.
        model.showSettings = false;
    }
    reveal(revealWorld);
}

void revealFirst(AppModel& model, const std::function<void()>& action, const Reveal& revealWorld)
{
    reveal(revealWorld);
    gated(model, action, revealWorld);
}

void openCheck(AppModel& model, const ModelValue<bool>& shownFlag, const std::function<void()>& action,
               const Reveal& revealWorld)
{
    if (shownFlag.get()) {
        reveal(revealWorld);
        return;
    }
    revealFirst(model, action, revealWorld);
}

} // namespace velmora::MenuSheetGate
