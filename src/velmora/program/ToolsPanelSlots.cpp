/*
 * Fills the dashboard's tools button and tools panel slots with functions that build a view from
 * the slot context when called; button and panel meet only through the dashboard's state and
 * setters.
 */
#include "velmora/program/ToolsPanelSlots.hpp"

#include "velmora/shell/DashboardView.hpp"
#include "velmora/tools/LifeNoteFlag.hpp"
#include "velmora/tools/ShellToolsButton.hpp"
#include "velmora/tools/ShellToolsOverlay.hpp"

namespace velmora {

namespace {

// Each read fetches the field afresh, and each write goes through the setter, not the field. The
// dashboard is held by plain pointer, so it must outlive the binding.
template <class Setter>
kit::Binding<bool> flag(DashboardView& dashboard, bool DashboardState::*field, Setter set)
{
    DashboardView* view = &dashboard;
    return {[view, field] { return view->state().*field; }, [view, set](bool value) { (view->*set)(value); }};
}

} // namespace

void ToolsPanelSlots::fill(DashboardSlots& slots, ShellToolsServices services)
{
    // Settled before the panel's lambda copies the services, so every panel built shares one flag;
    // made inside the lambda, it would be new each time.
    if (!services.lifeNote) {
        services.lifeNote = std::make_shared<LifeNoteFlag>(services.lifeStore);
    }
    slots.toolsButton = [](const DashboardSlotContext& c) -> kit::View {
        return ShellToolsButton{
            &c.model, flag(c.dashboard, &DashboardState::toolsOpen, &DashboardView::setToolsOpen),
            flag(c.dashboard, &DashboardState::toolsButtonFocused, &DashboardView::setToolsButtonFocused)};
    };
    slots.toolsPanel = [services](const DashboardSlotContext& c) -> kit::View {
        DashboardView* view = &c.dashboard;
        // Closing hands the keyboard back to the tools button.
        auto close = [view] {
            view->setToolsOpen(false);
            view->setToolsButtonFocused(true);
        };
        return ShellToolsOverlay{
            &c.model, flag(c.dashboard, &DashboardState::cameraPinned, &DashboardView::setCameraPinned),
            c.state.compact(), close, services};
    };
}

} // namespace velmora
