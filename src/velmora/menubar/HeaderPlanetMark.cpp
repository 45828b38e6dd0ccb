/*
 * Draws the planet mark either at a given time or at the time its spin state reports, with one
 * shared drawing routine. For the live mark, appearing, disappearing, hovering and changes of the
 * two flags each step a copy of the spin and store it back in the component's state. The node
 * built from that state then draws, and asks for further frames itself while the spin lasts, so no
 * timer is involved.
 */
#include "velmora/menubar/HeaderPlanetMark.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "velmora/menubar/HeaderPlanetMarkSpin.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

namespace velmora {

using namespace kit;

namespace {

void drawFrame(Canvas& canvas, const Rect& frame, double seconds)
{
    // Both phases derive from the same time at different rates: at 84 seconds the texture gets 3.5
    // and the drawing call 12.
    const auto globe = MenuBarPlanetDrawing::texture(seconds / 24);
    // Saved so that the scaling does not reach what is drawn afterwards. Scaling comes before
    // translation: in a 60 × 44 frame at (10, 5) the mark's point (15, 11) goes to (30, 22), then
    // to (40, 27).
    canvas.save();
    // The 30 × 22 mark stretched over the frame.
    canvas.concat(Transform::scaling(frame.width / MenuBarPlanetDrawing::markWidth,
                                     frame.height / MenuBarPlanetDrawing::markHeight)
                      .then(Transform::translation(frame.x, frame.y)));
    MenuBarPlanetDrawing::draw(canvas, *globe, seconds / 7, false, 0, true);
    canvas.restore();
}

// The mark at a fixed time.
class StillMarkNode final : public Node {
  public:
    explicit StillMarkNode(double seconds) : seconds_(seconds) {}
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element&, ProposedSize, LayoutContext&) const override
    {
        return {HeaderPlanetMark::width, HeaderPlanetMark::height};
    }
    void draw(const Element& e, DrawContext& ctx) const override { drawFrame(ctx.canvas, e.frame, seconds_); }

  private:
    double seconds_;
};

// The mark at the frame its spin shows now; asks for the next frame while it turns.
class SpinningMarkNode final : public Node {
  public:
    explicit SpinningMarkNode(HeaderPlanetMarkSpin spin) : spin_(spin) {}
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element&, ProposedSize, LayoutContext&) const override
    {
        return {HeaderPlanetMark::width, HeaderPlanetMark::height};
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        drawFrame(ctx.canvas, e.frame, spin_.frameSeconds(ctx.now));
        // Uses the same `ctx.now` as the frame just drawn. Once the spin has ended no frame is
        // requested, and the chain of redraws stops.
        if (spin_.isSpinning(ctx.now))
            ctx.host.requestNextFrame();
    }

  private:
    HeaderPlanetMarkSpin spin_;
};

} // namespace

View HeaderPlanetMarkFrame(double seconds)
{
    return View(std::make_shared<StillMarkNode>(seconds)).accessibilityHidden();
}

View HeaderPlanetMark::body() const
{
    const bool may = animates;
    const bool low = lowPowerMode;
    return Component("HeaderPlanetMark", [may, low](ViewContext& ctx) {
        // The flags given here count for the initial state; later changes reach the stored spin
        // through the onChange handlers below.
        auto spin = ctx.state<HeaderPlanetMarkSpin>("spin", HeaderPlanetMarkSpin(may, low));
        ViewHost* host = &ctx.host();
        // Steps the state stored at the time of the event, not the copy inside the node, so that
        // successive events build on each other.
        auto change = [spin, host](auto&& step) {
            HeaderPlanetMarkSpin next = spin.get();
            step(next, host->now());
            spin.set(next);
        };
        return View(std::make_shared<SpinningMarkNode>(spin.get()))
            .onAppear([change] { change([](HeaderPlanetMarkSpin& s, double now) { s.appear(now); }); })
            .onDisappear([change] { change([](HeaderPlanetMarkSpin& s, double now) { s.disappear(now); }); })
            .onHover([change](bool inside) {
                change([inside](HeaderPlanetMarkSpin& s, double now) { s.hover(inside, now); });
            })
            .onChange<bool>(may,
                            [change](const bool&, const bool& now) {
                                // Here `now` is the flag's new value, and `t` is the time.
                                change([now](HeaderPlanetMarkSpin& s, double t) { s.setAnimates(now, t); });
                            })
            .onChange<bool>(low,
                            [change](const bool&, const bool& now) {
                                change([now](HeaderPlanetMarkSpin& s, double t) { s.setLowPower(now, t); });
                            })
            .accessibilityHidden()
            .accessibilityIdentifier("header-planet-mark");
    });
}

} // namespace velmora
