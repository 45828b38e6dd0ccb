/*
 * Connects the rest panels to the session: their buttons become engine calls, and their appearing
 * or closing decides which window the user sees next. A postponement leaves a mark that the
 * closing of the panels picks up, so the two methods share that state and depend on its order.
 */
#include "velmora/app/AppModel.hpp"

#include <utility>

namespace velmora {

// The panels' callbacks and the rest-panel subscription hold the model weakly: focus protection may
// outlive it.
void AppModel::installProtectionHandlers()
{
    FocusProtection& protection = *subsystems_.protection;
    restPanels_ = protection.isShowingRest.subscribe([weak = weakSelf()](bool showing) {
        if (auto model = weak.lock()) {
            model->restPanelsShowing(showing);
        }
    });
    // The rules must already be loaded, since they are handed over here.
    protection.configure(protectionRules);
    protection.onEmergencyExit = holdingWeakly([](AppModel& model) { model.emergencyExitFromPanels(); });
    protection.onReturnToTask = holdingWeakly([](AppModel& model) { model.bringToFront(); });
    protection.onPostponeRest = holdingWeakly([](AppModel& model) { model.postponeRestFromPanels(); });
    protection.onSaveNextStep = [weak = weakSelf()](const std::string& step) {
        if (auto model = weak.lock()) {
            model->saveNextStepFromPanels(step);
        }
    };
}

// Records the new visibility before refreshing, because the refresh reads it to choose the sound
// and whether to publish the world.
void AppModel::restPanelsShowing(bool showing)
{
    if (showing == isRestWorldVisible.get()) {
        return;
    }
    isRestWorldVisible = showing;
    refreshWorldVisibility();
    // The mark is taken and cleared on every real change, even when the method returns below, so
    // an old postponement cannot steer a later closing.
    const bool postponed = std::exchange(restPostponedFromPanels_, RestPostponeMark{}).isSet;
    if (showing || !isSystemAwake || isPreparingToExit ||
        snapshot.get().phase == tessavin::SessionPhase::resting) {
        return;
    }
    // A rest the user postponed sends them back to what they were doing; any other end of the panels
    // brings this window forward.
    if (postponed) {
        subsystems_.protection->returnToApplicationBeforeRest();
    } else {
        bringToFront();
    }
}

// Outside a rest there is nothing to end, so the session is left running and only a message
// appears.
void AppModel::emergencyExitFromPanels()
{
    if (snapshot.get().phase != tessavin::SessionPhase::resting) {
        showToast("本轮保护已解除，计时继续。");
        return;
    }
    engine_.emergencyEndRest(wallNow(), uptime());
    changed();
    bringToFront();
}

void AppModel::postponeRestFromPanels()
{
    const bool allowed = engine_.canPostponeRest(wallNow(), uptime());
    // Set before the change is published, so it is in place if the panels close while that runs.
    restPostponedFromPanels_.isSet = allowed;
    if (allowed) {
        engine_.postponeRest(wallNow(), uptime());
        changed();
    }
    // Still resting means no postponement took effect, so the mark is withdrawn.
    if (snapshot.get().phase == tessavin::SessionPhase::resting) {
        restPostponedFromPanels_ = {};
    }
}

void AppModel::saveNextStepFromPanels(const std::string& step)
{
    engine_.setNextStep(step);
    changed();
}

void AppModel::bringToFront()
{
    // The hook is optional; without one the request does nothing.
    if (bringToFront_) {
        bringToFront_();
    }
}

} // namespace velmora
