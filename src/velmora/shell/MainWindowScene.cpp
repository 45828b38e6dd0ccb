/*
 * Describes the main window and opens it with an empty dark view, tying its redraw and its title
 * to the language signal before showing it.
 */
#include "velmora/shell/MainWindowScene.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::WindowDescriptor MainWindowScene::descriptor()
{
    kit::WindowDescriptor d;
    d.identifier = identifier;
    d.title = L10n::text("Sorelle");
    d.kind = kit::WindowKind::window;
    d.contentSize = {1360, 860};
    d.minimumContentSize = {560, 380};
    d.background = DazirTheme::ink();
    return d;
}

kit::Window& MainWindowScene::open(kit::Application& application)
{
    kit::Window& window = application.makeWindow(
        descriptor(), [] { return kit::EmptyView().preferredColorScheme(kit::ColorScheme::dark); });
    // A change of language retitles the window and redraws its texts.
    window.host().invalidateOn(AppLocalization::shared().objectWillChange);
    // Static, so the subscription outlives this call. There is one slot for the process: a second
    // call puts its own subscription in place of the first. The callback keeps a bare pointer, so
    // the window must outlive it.
    static kit::Subscription retitle;
    kit::Window* w = &window;
    retitle =
        AppLocalization::shared().objectWillChange.subscribe([w] { w->setTitle(L10n::text("Sorelle")); });
    window.show();
    return window;
}

} // namespace velmora
