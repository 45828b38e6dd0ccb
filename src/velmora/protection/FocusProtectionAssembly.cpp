/*
 * Wires focus protection together: make() builds the queue, the panels, the run loop and the
 * controller, then gives the panels a closure that draws the overlay from the controller's
 * presentation. Parts that arrive later go into a shared EEGParts, which the closure reads at each
 * redraw, so the show functions need not replace the content. Changes from the various sources are
 * relayed into the one signal the panels redraw on.
 */
#include "velmora/protection/FocusProtectionAssembly.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/Workspace.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "kit/ui/Shape.hpp"
#include "tessavin/world/WorldSourceStatus.hpp"
#include "velmora/eegmode/EEGModeCenter.hpp"
#include "velmora/protection/DesktopProtectionPanels.hpp"
#include "velmora/protection/ProtectionOverlayView.hpp"
#include "velmora/protection/WorkspaceBrowserDomainReader.hpp"

namespace velmora {

// The closures made here hold application and clock by reference, so both must outlive the
// controller and the panels.
FocusProtectionAssembly FocusProtectionAssembly::make(kit::Application& application,
                                                      std::shared_ptr<kit::Workspace> workspace,
                                                      std::function<std::optional<kit::Point>()> pointer,
                                                      const kit::WallClock& clock)
{
    FocusProtectionAssembly assembly;
    assembly.browserQueue = std::make_shared<kit::SerialQueue>("org.sorelle.velmora.browser-domain-check");
    auto panels = std::make_shared<DesktopProtectionPanels>(application, std::move(pointer));
    // Look-ups go to the serial queue, their answers to the main queue, and the repeating check to
    // the application's timer. The function returned by the third entry cancels that timer.
    ProtectionRunLoop runLoop{
        [queue = assembly.browserQueue](ProtectionRunLoop::Job job) { queue->async(std::move(job)); },
        [](ProtectionRunLoop::Job job) { kit::MainQueue::shared().post(std::move(job)); },
        [&application](double seconds, ProtectionRunLoop::Job fire) {
            const auto timer = application.schedule(seconds, true, std::move(fire));
            return std::function<void()>([&application, timer] { application.cancel(timer); });
        }};
    auto reader = std::make_shared<WorkspaceBrowserDomainReader>(*workspace);
    assembly.panels = panels;
    assembly.controller =
        FocusProtectionController::make({workspace, reader, panels, std::move(runLoop)}, clock);
    // Weak, because the controller holds the panels and the panels hold the content closure; a
    // strong pointer would close a cycle.
    std::weak_ptr<FocusProtectionController> weak = assembly.controller;
    const std::shared_ptr<EEGParts> eeg = assembly.eeg;
    // The subscription is stored in the parts themselves, so it takes a raw pointer; a shared one
    // would keep the parts alive forever. relays is declared after changed and is therefore
    // destroyed first.
    eeg->relays.push_back(
        assembly.controller->presentation().changed.subscribe([raw = eeg.get()] { raw->changed.emit(); }));
    // Holding eeg in the closure also keeps alive the signal whose address is passed as the second
    // argument.
    panels->setContent(
        [weak, &clock, eeg](int number, ProtectionPresentation::Kind kind, bool worldBeneath) -> kit::View {
            auto controller = weak.lock();
            if (!controller) {
                return kit::View();
            }
            ProtectionOverlayView view;
            view.presentation = &controller->presentation();
            view.showsDazir = number == 1 && kind == ProtectionPresentation::Kind::rest;
            // A clear fill stands in for the world, so the one set on the panel's window shows
            // through.
            if (worldBeneath) {
                view.restWorld = kit::Shape::rectangle().fill(kit::Color::clear());
            }
            // Binds an overlay action to a controller method; it does nothing once the controller
            // is gone.
            const auto act = [weak](void (FocusProtectionController::*action)()) {
                return [weak, action] {
                    if (auto self = weak.lock()) {
                        ((*self).*action)();
                    }
                };
            };
            view.onReturn = act(&FocusProtectionController::returnToTask);
            view.onExit = act(&FocusProtectionController::emergencyExit);
            view.onPostpone = act(&FocusProtectionController::postponeRest);
            view.onSaveNextStep = [weak](const std::string& text) {
                if (auto self = weak.lock()) {
                    self->saveNextStep(text);
                }
            };
            view.now = [&clock] { return clock.now(); };
            view.eegMode = eeg->center;
            view.sourceStatus = eeg->sourceStatus;
            view.restLine = eeg->restLine;
            return view.body();
        },
        &eeg->changed);
    return assembly;
}

void FocusProtectionAssembly::showEEGMode(std::shared_ptr<EEGModeCenter> center,
                                          tessavin::WorldSourceStatus& sourceStatus)
{
    // Raw for the same reason as in make(): the relays live inside the parts they point to.
    EEGParts* parts = eeg.get();
    parts->center = std::move(center);
    parts->sourceStatus = &sourceStatus;
    parts->relays.push_back(parts->center->willChange.subscribe([parts] { parts->changed.emit(); }));
    parts->relays.push_back(sourceStatus.sources.subscribe([parts](const auto&) { parts->changed.emit(); }));
}

void FocusProtectionAssembly::showSeaWords(std::function<kit::View(bool reducedMotion)> line,
                                           kit::Signal<>& changes)
{
    EEGParts* parts = eeg.get();
    parts->restLine = std::move(line);
    parts->relays.push_back(changes.subscribe([parts] { parts->changed.emit(); }));
}

void FocusProtectionAssembly::showRestWorld(std::function<std::shared_ptr<void>(kit::Window&)> make)
{
    // An assembly not built by make() has no panels, and make is then dropped.
    if (panels) {
        panels->setRestWorld(std::move(make));
    }
}

bool FocusProtectionAssembly::restShown() const
{
    // Both tests are needed: the presentation keeps its last kind after the panels close, so the
    // kind alone would still say rest.
    return controller && controller->isShowingOverlay.get() &&
           controller->presentation().kind == ProtectionPresentation::Kind::rest;
}

} // namespace velmora
