/*
 * Fits a view into the shell window: the measured size, the window's size and the padding go to
 * `sheetFit`, whose answer sets the outer frame and whether a horizontal scroller is nested inside
 * the vertical one.
 */
#include "velmora/shell/FitsShellWindow.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/ScrollView.hpp"
#include "velmora/shell/ShellMetrics.hpp"
#include "velmora/shell/ShellWindowSizeKey.hpp"

namespace velmora {

kit::Size ShellSheetSizeKey::reduce(kit::Size current, kit::Size next)
{
    // A zero size does not wipe out a real one: {400, 300} followed by {0, 0} stays {400, 300}.
    // Otherwise the later size wins.
    return next == kit::Size{0, 0} ? current : next;
}

kit::View fitsShellWindow(kit::View content, double padding, kit::Size ideal)
{
    return kit::Component("FitsShellWindow", [content, padding, ideal](kit::ViewContext& context) {
        const kit::Size window = shellWindowSize(context.environment());
        const kit::Size measured = context.state<kit::Size>("measured", ideal).get();
        const SheetFit fit = ShellMetrics::sheetFit(measured, window, padding);
        kit::View natural = content.fixedSize();
        if (!fit.scrollsHorizontally) {
            // The content keeps its width, centred: the trimmed side padding falls outside evenly.
            natural = natural.frame(fit.width, std::nullopt);
        }
        kit::View scroller = natural.clipped();
        if (fit.scrollsHorizontally) {
            scroller = kit::ScrollView(scroller, kit::Axis::horizontal);
        }
        scroller = kit::ScrollView(scroller, kit::Axis::vertical);
        return scroller.frame(fit.width, fit.height).accessibilityIdentifier("fitsShellWindow");
    });
}

} // namespace velmora
