#include "velmora/shell/DashboardView.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"

namespace velmora {

RestOverlayConfiguration DashboardView::restOverlay(const ShellChrome& chrome)
{
    RestOverlayConfiguration c;
    if (model_.showTimer) {
        c.timeText = model_.remainingText();
    }
    c.breathingGuidance = model_.fullScreenBreathingGuidance;
    c.recoveryChoice = model_.recoveryChoice;
    c.breathingEpoch = model_.breathingEpoch();
    c.inhaleSeconds = model_.inhaleSeconds;
    c.exhaleSeconds = model_.exhaleSeconds;
    c.reducedMotion = reduceMotion();
    c.escapeEndsRest = chrome.restEscapeEndsRest;
    // The header the pointer brings up stands where the rest's caption and time stand: they move below it.
    c.topInset = chrome.topBar ? ShellMetrics::belowHeader(state_.windowSize) : 0;
    std::weak_ptr<bool> alive = alive_;
    auto whileAlive = [alive](std::function<void()> job) {
        return [alive, job = std::move(job)] {
            if (auto flag = alive.lock(); flag && *flag) {
                job();
            }
        };
    };
    c.onExit = whileAlive([this] { endRestEarly(); });
    if (!model_.snapshot.get().isStandaloneRest()) {
        AppModel& model = model_;
        c.onWrapUp = [&model] { model.showWrapUp = true; };
    }
    // Asked on a copy of the engine, so the question changes nothing.
    const tessavin::SessionEngine probe = model_.engine();
    if (probe.canPostponeRest(environment_.wallNow(), environment_.uptime())) {
        c.onPostpone = whileAlive([this] { postponeRest(); });
    }
    return c;
}

void DashboardView::endRestEarly()
{
    model_.mutableEngine().emergencyEndRest(environment_.wallNow(), environment_.uptime());
    model_.changed();
}

// The engine refuses a second postponement or one after 90 s; the model is saved and republished anyway.
void DashboardView::postponeRest()
{
    model_.mutableEngine().postponeRest(environment_.wallNow(), environment_.uptime());
    model_.changed();
}

} // namespace velmora
