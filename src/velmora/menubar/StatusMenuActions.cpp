/*
 * Turns a menu choice into a closure that checks the model, answers the reminder and then runs or
 * hands the work to the sheet gate. `item()` nests the two steps: the gate form is built inside,
 * and `guarded()` wraps it, so the quit test and the reminder come at the moment of the choice.
 * Quick tiles carry a closure of their own and are only posted here; the record row calls the
 * model directly.
 */
#include "velmora/menubar/StatusMenuActions.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/menubar/MenuSheetGate.hpp"

namespace velmora {

StatusMenuActions::StatusMenuActions(Environment environment) : environment_(std::move(environment))
{
    // `runQuickAction()` calls `post` without testing it, so an empty one is replaced here.
    if (!environment_.post) {
        environment_.post = [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); };
    }
}

std::function<void()> StatusMenuActions::guarded(std::function<void()> action) const
{
    // The closure copies what it needs and does not capture `this`, so it can outlive this object.
    return [model = environment_.model, acknowledge = environment_.acknowledgeReminder,
            action = std::move(action)] {
        const auto held = model.lock();
        if (!held || held->isPreparingToExit) {
            return;
        }
        if (acknowledge) {
            acknowledge();
        }
        action();
    };
}

std::function<void()> StatusMenuActions::gatedAction(Gate gate, std::function<void()> action,
                                                     ModelValue<bool> AppModel::*shownFlag) const
{
    // The bare action comes back without a model test, because `guarded()` already makes one.
    if (gate == Gate::direct) {
        return action;
    }
    return [model = environment_.model, reveal = environment_.revealWorld, gate, shownFlag,
            action = std::move(action)] {
        const auto held = model.lock();
        if (!held) {
            return;
        }
        switch (gate) {
        case Gate::direct:
            break;
        case Gate::gated:
            MenuSheetGate::gated(*held, action, reveal);
            break;
        case Gate::revealFirst:
            MenuSheetGate::revealFirst(*held, action, reveal);
            break;
        case Gate::openCheck:
            // The flag is read at the click, not when the menu was filled.
            MenuSheetGate::openCheck(*held, (*held).*shownFlag, action, reveal);
            break;
        }
    };
}

std::function<void()> StatusMenuActions::item(Gate gate, std::function<void()> action,
                                              ModelValue<bool> AppModel::*shownFlag) const
{
    // An open check without a flag would dereference a null member pointer, so it becomes its
    // nearest form.
    if (gate == Gate::openCheck && shownFlag == nullptr) {
        gate = Gate::revealFirst;
    }
    return guarded(gatedAction(gate, std::move(action), shownFlag));
}

void StatusMenuActions::runQuickAction(const StatusQuickTile& tile,
                                       const std::function<void()>& closeMenu) const
{
    // The tile belongs to the menu being closed: its action is taken before the menu goes.
    const std::function<void()> perform = tile.perform;
    if (closeMenu) {
        closeMenu();
    }
    if (perform) {
        environment_.post(perform);
    }
}

void StatusMenuActions::runRecordAction() const
{
    // This route bypasses `guarded()`, so it repeats the quit test and leaves the reminder alone.
    const auto model = environment_.model.lock();
    if (!model || model->isPreparingToExit) {
        return;
    }
    switch (model->recordRetryRoute()) {
    case RecordRetryRoute::reopen:
        model->reopenRecord();
        break;
    case RecordRetryRoute::loadFromDisk:
        model->loadRecordFromDisk();
        break;
    case RecordRetryRoute::retrySave:
        model->persist({}, false, true);
        break;
    }
}

} // namespace velmora
