/*
 * Draws the breathing circles as a pure function of the time since the mark appeared. body() keeps
 * the moment of appearance in component state and hands it to a drawing node, which asks
 * scalesAt() for the scales on each draw. The node holds no animation state of its own, so a late
 * or skipped frame does not shift the rhythm.
 */
#include "velmora/dashboard/BreathingMark.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <cmath>

namespace velmora {

using namespace kit;

namespace {

constexpr BreathingMark::Scales breathedOut{0.85, 0.85};
constexpr BreathingMark::Scales breathedIn{1.1, 1.2};

// The circles, drawn at the scales of the moment; while breathing it asks for the next frame, so the
// rhythm follows the host's clock without rebuilding the tree.
class BreathingRingsNode final : public Node {
  public:
    BreathingRingsNode(double appearedAt, bool reducedMotion)
        : appearedAt_(appearedAt), reducedMotion_(reducedMotion)
    {
    }
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element&, ProposedSize, LayoutContext&) const override
    {
        return {BreathingMark::side, BreathingMark::side};
    }
    // The disc and the inner ring scale while the outer circle and the centre dot stay fixed. At
    // the fullest breath the disc is 92.4 across and the ring 69.6, both inside the 108 outline,
    // which itself fits the 118 side. With reduced motion no further frame is requested.
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const auto scales = BreathingMark::scalesAt(ctx.now - appearedAt_, reducedMotion_);
        const Point c = e.frame.center();
        const Color sea = DazirTheme::sea();
        StrokeStyle hairline;
        hairline.lineWidth = 1;
        ctx.canvas.stroke(Path::ellipse(circle(c, 108)), hairline, sea.opacity(0.12), e.frame);
        ctx.canvas.fill(Path::ellipse(circle(c, 84 * scales.disc)), sea.opacity(0.06), e.frame);
        ctx.canvas.stroke(Path::ellipse(circle(c, 58 * scales.ring)), hairline, sea.opacity(0.45), e.frame);
        ctx.canvas.fill(Path::ellipse(circle(c, 5)), sea, e.frame);
        if (!reducedMotion_) {
            ctx.host.requestNextFrame();
        }
    }

  private:
    static Rect circle(Point centre, double diameter)
    {
        return {centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter};
    }
    double appearedAt_;
    bool reducedMotion_;
};

} // namespace

// Folds time into one breath and mirrors its second half: 13 seconds is 5 into a breath, past the
// 4 second half, so rising is 3 and shrinking retraces the swelling. Negative times count as 0. An
// eased p of 0.5 gives 0.975 for the disc and 1.025 for the ring.
BreathingMark::Scales BreathingMark::scalesAt(double elapsed, bool reducedMotion)
{
    if (reducedMotion) {
        return {1, 1};
    }
    const double half = breathSeconds / 2;
    const double into = std::fmod(std::max(0.0, elapsed), breathSeconds);
    const double rising = into <= half ? into : breathSeconds - into;
    const double p = Animation::easeInOut(half).progress(rising);
    return {breathedOut.disc + (breathedIn.disc - breathedOut.disc) * p,
            breathedOut.ring + (breathedIn.ring - breathedOut.ring) * p};
}

View BreathingMark::body() const
{
    const bool still = reducedMotion;
    return Component("BreathingMark",
                     [still](ViewContext& ctx) {
                         // A new mark always starts breathed out, at the moment it first shows.
                         const double appearedAt = ctx.state<double>("appearedAt", ctx.host().now()).get();
                         return View(std::make_shared<BreathingRingsNode>(appearedAt, still));
                     })
        .accessibilityRole(Role::image)
        .accessibilityLabel(L10n::text("自然呼吸的节奏提示，不是实时呼吸测量"));
}

} // namespace velmora
