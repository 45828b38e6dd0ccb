/*
 * Runs a caller's drawing function inside a leaf view, clipped to its frame. With a positive
 * interval, each draw rounds the clock down to a step and asks for the next frame, which keeps the
 * timeline going.
 */
#include "kit/ui/CanvasView.hpp"

#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>

namespace kit {
namespace {

class CanvasNode final : public Node {
  public:
    CanvasNode(CanvasDrawing d, std::optional<double> interval)
        : drawing(std::move(d)), minimumInterval(interval)
    {
    }
    CanvasDrawing drawing;
    std::optional<double> minimumInterval;

    bool isDrawingLeaf() const override { return true; }
    // What it draws may cover any part of its frame.
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        return p.replacingUnspecified();
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        double time = ctx.now;
        if (minimumInterval && *minimumInterval > 0) {
            // With an interval of 0.5, a clock of 1.3 gives floor(2.6) * 0.5 = 1.0, and stays
            // there until 1.5.
            time = std::floor(ctx.now / *minimumInterval) * *minimumInterval;
            ctx.host.requestNextFrame();
        }
        // Paired with the restore below, so the clip does not reach views drawn later.
        ctx.canvas.save();
        ctx.canvas.clipRect(e.frame);
        drawing(ctx.canvas, e.frame, time);
        ctx.canvas.restore();
    }
};

} // namespace

View CanvasView(CanvasDrawing draw, std::optional<double> minimumInterval)
{
    return View(std::make_shared<CanvasNode>(std::move(draw), minimumInterval));
}

} // namespace kit
