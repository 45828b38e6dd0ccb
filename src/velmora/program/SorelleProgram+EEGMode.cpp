/*
 * Builds the EEG mode centre from the program's services, ties it to the model, the focus
 * protection and the world-source badge, and then puts its button and panel into the main window.
 * The centre must be made before the slots are filled, because both fillers copy the pointer to it
 * at that moment. Button and panel share one open state, kept by the dashboard: the button reads
 * and writes it, and the panel's close action sets it to false.
 */
#include "velmora/program/SorelleProgram.hpp"

#include "kit/foundation/Log.hpp"
#include "tessavin/world/VelmoraInstance.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/AppIdentity.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/eegmode/EEGModeButton.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/eegmode/EEGModeOverlay.hpp"
#include "velmora/eegmode/HeadbandEEGLink.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"

namespace velmora {
// EEG mode's centre follows the model's once-a-second pass and reaches the live headband model.
void SorelleProgram::makeEEGMode()
{
    EEGModeCenter::Environment environment;
    environment.store = services_.defaults;
    environment.formalInstance = instance().isFormal();
    environment.process = services_.environment;
    environment.headband = std::make_shared<HeadbandEEGLink>(headband_);
    environment.uptimeClock = services_.uptimeClock;
    // The environment is moved into the centre, so each of its fields has to be set above this
    // line.
    eegMode_ = std::make_shared<EEGModeCenter>(std::move(environment));
    eegMode_->follow(*model_);
    // The controller may be missing, and then protection is not told of EEG mode. The assembly and
    // the source status are dereferenced without a test, so both must exist before this method
    // runs.
    if (protection_->controller) {
        protection_->showEEGMode(eegMode_, *sourceStatus_);
    }
    // The world-source badge's click opens the headband lab.
    sourceStatus_->openLab = [weak = std::weak_ptr<AppModel>(model_)] {
        // Held weakly, so the badge's action does not keep the model alive and does nothing after
        // it has gone.
        if (const auto model = weak.lock()) {
            model->showLab = true;
        }
    };
}

// The glyph beside the world and its panel; the window's open state is the dashboard's.
void SorelleProgram::fillEEGModeSlots()
{
    // The centre is shared with the filler, but the source status is a raw pointer, so the
    // program's status object must outlive the buttons made here.
    slots_.eegButton = [center = eegMode_,
                        status = sourceStatus_.get()](const DashboardSlotContext& context) -> kit::View {
        DashboardView* dashboard = &context.dashboard;
        EEGModeButton button;
        button.center = center;
        button.compact = context.state.compact();
        button.opensLab = true;
        button.explainSource = [dashboard](const std::string& text) {
            dashboard->setWorldSourceExplanation(text);
        };
        button.sourceStatus = status;
        // Worked out again on each evaluation, separately from the reveal below: with the
        // interface hidden and the pointer active, both are true, and the button is given both.
        button.quiet = context.model.hideInterface.get() || context.chrome.tier == ShellTier::working;
        button.revealed = context.state.pointerActive || context.state.shellFocused ||
                          ShellAcceptance::revealsHoverChrome();
        button.fullScreenRest = false;
        button.open = {[dashboard] { return dashboard->state().eegOpen; },
                       [dashboard](bool open) { dashboard->setEegOpen(open); }};
        return button;
    };
    // Captures the program itself because the scene is looked up on each run: the slot can be
    // filled before the window exists, and the window number is 0 until it does.
    slots_.eegPanel = [this, center = eegMode_](const DashboardSlotContext& context) -> kit::View {
        DashboardView* dashboard = &context.dashboard;
        EEGModeOverlay overlay;
        overlay.center = center;
        // Escape closes the panel only when the main window is the key window, never from a sheet elsewhere.
        overlay.windowNumber = scene_ ? scene_->window().number() : 0;
        // True during a rest only; since it is read on each run, the next evaluation after the
        // rest gives the full panel again.
        overlay.explainOnly = context.model.snapshot.get().phase == tessavin::SessionPhase::resting;
        overlay.close = [dashboard] { dashboard->setEegOpen(false); };
        return overlay;
    };
}

} // namespace velmora
