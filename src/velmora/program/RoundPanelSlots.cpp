/*
 * Supplies the default fillers for the main window's panel slots. Each filler is a closure that
 * the window runs with its slot context, and it builds a new panel from the captured dashboard
 * context and from inputs made for that dashboard. The bindings in those inputs point back at the
 * dashboard without owning it, so the dashboard must outlive the panels that use them. The session
 * panel chooses its view from the model's phase each time its filler runs.
 */
#include "velmora/program/RoundPanelSlots.hpp"

#include "velmora/menubar/HeaderPlanetMark.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/dashboard/AlignmentPanel.hpp"
#include "velmora/dashboard/BottomBar.hpp"
#include "velmora/dashboard/HeaderBar.hpp"
#include "velmora/dashboard/IdlePanel.hpp"
#include "velmora/dashboard/PausedPanel.hpp"
#include "velmora/dashboard/ResetPanel.hpp"
#include "velmora/dashboard/ReturningPanel.hpp"
#include "velmora/dashboard/TaskListPanel.hpp"
#include "velmora/dashboard/WorkingPanel.hpp"
#include "velmora/dashboard/WorldCaption.hpp"
#include "velmora/shell/DashboardView.hpp"

namespace velmora {

using tessavin::SessionPhase;

namespace {

// T is deduced from the field and from the setter, so both must name exactly the same type. The
// getter looks the field up at each read, so a binding kept across a state change still gives the
// current value.
template <class T>
kit::Binding<T> stateBinding(DashboardView& dashboard, T DashboardState::*field,
                             void (DashboardView::*setter)(T))
{
    // The closures copy this pointer and hold no ownership, so a binding must not be used once the
    // dashboard is gone.
    DashboardView* view = &dashboard;
    return {[view, field] { return view->state().*field; },
            [view, setter](T value) { (view->*setter)(value); }};
}

// The values are matched to the result's members by position: a change in the order of either list
// needs the same change in the other.
BottomBarChrome bottomBarChrome(const ShellChrome& chrome)
{
    return {chrome.statusLine,      chrome.workLine,       chrome.sessionPanel,
            chrome.startAffordance, chrome.cameraControls, chrome.timerText};
}

// The window's tools button, when it has one.
std::function<kit::View(bool)> toolsButton(const DashboardSlotContext& c)
{
    const DashboardSlot& filler = c.dashboard.slots().toolsButton;
    // Wrapping an empty filler would give a function that tests as present and throws when called,
    // so "no button" has to be passed on as an empty function.
    if (!filler) {
        return {};
    }
    // The filler and the context are copied because the returned function runs after this call has
    // ended. The context's dashboard is still a reference, and the bool argument plays no part.
    return [filler, c](bool) { return filler(c); };
}

void fill(DashboardSlot& slot, DashboardSlot filler)
{
    // The first filler to arrive wins, so running the fill a second time changes nothing.
    if (!slot) {
        slot = std::move(filler);
    }
}

} // namespace

DashboardInputs RoundPanelSlots::inputs(DashboardView& dashboard, bool systemReduceMotion)
{
    DashboardView* view = &dashboard;
    const DashboardState& state = dashboard.state();
    DashboardInputs made;
    // Written out by hand, this binding moves the draft into the setter, where stateBinding would
    // pass a copy of the string.
    made.taskDraft = {[view] { return view->state().taskDraft; },
                      [view](std::string draft) { view->setTaskDraft(std::move(draft)); }};
    made.resetStep = stateBinding(dashboard, &DashboardState::resetStep, &DashboardView::setResetStep);
    made.showStorageAlert =
        stateBinding(dashboard, &DashboardState::showStorageAlert, &DashboardView::setShowStorageAlert);
    made.showCameraHelp =
        stateBinding(dashboard, &DashboardState::showCameraHelp, &DashboardView::setShowCameraHelp);
    // The token only ever counts up: any write asks the world for one more overview.
    made.cameraOverviewToken = {[view] { return std::int64_t(view->state().cameraOverviewToken); },
                                [view](std::int64_t) { view->showCameraOverview(); }};
    // A write becomes one of two calls and is not compared with the current state: writing true to
    // an expanded panel still calls expandPanel.
    made.expanded = {[view] { return view->state().expanded; },
                     [view](bool expanded) { expanded ? view->expandPanel() : view->collapsePanel(); }};
    made.toolsOpen = stateBinding(dashboard, &DashboardState::toolsOpen, &DashboardView::setToolsOpen);
    made.cameraPinned =
        stateBinding(dashboard, &DashboardState::cameraPinned, &DashboardView::setCameraPinned);
    made.shellFocused =
        stateBinding(dashboard, &DashboardState::shellFocused, &DashboardView::setShellFocused);
    // This is a plain copy, as is the reduce-motion flag below, unlike the bindings above: after a
    // resize the inputs must be made again to carry the new size.
    made.windowSize = state.windowSize;
    made.expandPanel = [view] { view->expandPanel(); };
    made.systemReduceMotion = systemReduceMotion;
    return made;
}

kit::View RoundPanelSlots::phasePanel(const DashboardContext& context, const DashboardInputs& inputs)
{
    // The switch has no default, so a compiler that checks enum cases can point out a phase added
    // later. Until it gets a case, such a phase would end at the idle panel.
    switch (context.model->snapshot.get().phase) {
    case SessionPhase::working:
    case SessionPhase::wrapUp:
        return WorkingPanel{context, inputs};
    case SessionPhase::resting:
        return kit::EmptyView();
    case SessionPhase::returning:
        // No keepsake lines are given here. The program's own session panel filler builds the
        // returning panel with them itself and calls this method for the other phases only.
        return ReturningPanel{context, std::nullopt};
    case SessionPhase::paused:
        return PausedPanel{context};
    case SessionPhase::resetting:
        return ResetPanel{context, inputs};
    // Before a round and after one the same panel shows, made below the switch.
    case SessionPhase::idle:
    case SessionPhase::ended:
        break;
    }
    return IdlePanel{context, inputs};
}

void RoundPanelSlots::fillEmpty(DashboardSlots& slots, const DashboardContext& context)
{
    // Captures nothing, so each filler can keep its own copy. Reduce-motion is asked of the
    // dashboard on each run, so a changed setting reaches the next rebuild.
    auto inputsOf = [](const DashboardSlotContext& c) {
        return inputs(c.dashboard, c.dashboard.systemReduceMotion());
    };
    fill(slots.header, [context, inputsOf](const DashboardSlotContext& c) -> kit::View {
        // Low Power Mode as the process's power monitor last read it (power-profiles-daemon's "power-saver"),
        // taken at each rebuild of the header.
        return HeaderBar{context, inputsOf(c),
                         [](bool animates) -> kit::View {
                             return HeaderPlanetMark{animates, RenderPowerMonitor::shared().lowPowerMode};
                         },
                         toolsButton(c)};
    });
    fill(slots.bottomBar, [context, inputsOf](const DashboardSlotContext& c) -> kit::View {
        return BottomBar{context, inputsOf(c), bottomBarChrome(c.chrome), {}};
    });
    fill(slots.worldCaption,
         [context](const DashboardSlotContext&) -> kit::View { return WorldCaption{context.model}; });
    // The phase is read inside the filler, not while the slots are being filled, so the panel
    // follows the round without the slot being set again.
    fill(slots.sessionPanel,
         [context, inputsOf](const DashboardSlotContext& c) { return phasePanel(context, inputsOf(c)); });
    fill(slots.directionCheck,
         [context](const DashboardSlotContext&) -> kit::View { return AlignmentPanel{context}; });
    fill(slots.taskList, [context, inputsOf](const DashboardSlotContext& c) {
        // The window stacks the list's entries itself, 17 points apart and inset by 7.
        return kit::VStack(kit::HAlign::leading, 17, TaskListPanel{context, inputsOf(c)}.elements());
    });
}

} // namespace velmora
