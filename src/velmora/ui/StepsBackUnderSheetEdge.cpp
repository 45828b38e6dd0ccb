/*
 * Wraps a view in a node that asks the host whether a sheet's edge crosses the element's frame,
 * and while it does, skips drawing and reports zero opacity.
 */
#include "velmora/ui/StepsBackUnderSheetEdge.hpp"

#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

namespace velmora {
namespace {

class SheetEdgeStepBackNode final : public kit::ModifierNode {
  public:
    using ModifierNode::ModifierNode;
    double presentedOpacity(const kit::Element& e, kit::ViewHost& host) const override
    {
        // Must use the same test as draw, or the reported opacity and the picture disagree.
        return host.sheetEdgeCrosses(e.frame) ? 0 : 1;
    }
    void draw(const kit::Element& e, kit::DrawContext& ctx) const override
    {
        if (!ctx.host.sheetEdgeCrosses(e.frame)) {
            ModifierNode::draw(e, ctx);
        }
    }
};

} // namespace

kit::View stepsBackUnderSheetEdge(kit::View view)
{
    return kit::View(std::make_shared<SheetEdgeStepBackNode>(std::move(view)));
}

} // namespace velmora
