#include "velmora/shell/DashboardView.hpp"

#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/viewkit/FitsShellWindow.hpp"

namespace velmora {

// The headband lab is the seventh sheet. Its flag lives in the live headband model, not in this
// model's published flags, so the binding reads and writes it through the model's two actions.
kit::View DashboardView::attachMuseLabSheet(kit::View root, const ShellChrome& chrome)
{
    AppModel& model = model_;
    kit::Binding<bool> shown{[&model] { return model.showConsole(); },
                             [&model](bool value) { model.setShowConsole(value); }};
    // Until the console has a view, its flag presents nothing: a sheet with no content has no way to
    // close and would hold the whole window.
    if (!slots_.museLabSheet) {
        return root.sheet(kit::Binding<bool>{[] { return false; }, [](bool) {}}, kit::EmptyView());
    }
    if (!model.showConsole()) {
        return root.sheet(shown, kit::EmptyView());
    }
    kit::View content =
        kit::VStack({slot(slots_.museLabSheet, chrome), slot(slots_.pendingActionNotice, chrome)}, 0);
    content = fitsShellWindow(content, 28, {960, 704}).onDisappear([&model] { model.completeMenuAction(); });
    return root.sheet(shown, content);
}

} // namespace velmora
