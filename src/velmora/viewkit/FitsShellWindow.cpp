#include "velmora/viewkit/FitsShellWindow.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ScrollView.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"

namespace velmora {
namespace {

// Hands the size its content was placed at to `report` once the layout is done, so a state it sets
// lays the window out again rather than changing the layout under way.
class SizeReportNode final : public kit::ModifierNode {
  public:
    SizeReportNode(kit::View content, std::function<void(kit::Size)> report)
        : ModifierNode(std::move(content)), report_(std::move(report))
    {
    }
    void place(kit::Element& e, const kit::Rect& r, kit::LayoutContext& ctx) const override
    {
        ModifierNode::place(e, r, ctx);
        ctx.host.queueAfterBuild([report = report_, size = r.size()] { report(size); });
    }

  private:
    std::function<void(kit::Size)> report_;
};

} // namespace

kit::Size ShellSheetSizeKey::reduce(kit::Size current, kit::Size next)
{
    return next == kit::Size{0, 0} ? current : next;
}

kit::View fitsShellWindow(kit::View content, double padding, kit::Size ideal)
{
    return kit::Component("FitsShellWindow", [content, padding, ideal](kit::ViewContext& context) {
        const kit::Size window = shellWindowSize(context.environment());
        const auto measured = context.state<kit::Size>("measured", ideal);
        const SheetFit fit = ShellMetrics::sheetFit(measured.get(), window, padding);
        // The content is never squeezed by the window: it reports its natural size, and the fit follows.
        kit::View natural =
            kit::View(std::make_shared<SizeReportNode>(content.fixedSize(), [measured](kit::Size size) {
                measured.set(ShellSheetSizeKey::reduce(measured.get(), size));
            }));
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
