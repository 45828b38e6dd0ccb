/*
 * Draws named symbols and bitmaps as leaf views, and animates symbols through a modifier wrapped
 * around them. The functions at the end just put a node into a View; the glyph is looked up once,
 * when the symbol node is constructed. An effect's progress lives not in its node but in the
 * host's effect track, found by element key: build() writes it, look() and draw() read it. So a
 * new value or activity shows only after a build, and draw() then turns track and time into scale,
 * rotation and opacity.
 */
#include "kit/ui/SymbolImage.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Symbols.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>
#include <numbers>

namespace kit {
namespace {

// What a running symbol effect does to the symbol at a moment.
struct EffectLook {
    // The defaults are the look at rest. draw() compares against exactly these values to skip the
    // canvas work, so they must stay neutral.
    double scale = 1;
    double rotation = 0; // degrees
    double opacity = 1;
};

class SymbolNode final : public Node {
  public:
    explicit SymbolNode(std::string n) : name(std::move(n)), glyph(Symbols::find(name))
    {
        if (!glyph)
            Symbols::reportUnknown(name);
    }
    // Has to be declared before `glyph`: members are initialized in this order, and the lookup
    // reads the name already moved in here.
    std::string name;
    // Not owned; null for an unknown name, which draw() answers with the placeholder.
    const SymbolGlyph* glyph;

    Role role() const override { return Role::image; }
    // A symbol's name says nothing to a person: it reads as its label, its tooltip, or not at all.
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element& e, ProposedSize, LayoutContext&) const override
    {
        // The proposal is ignored: a symbol is a square whose side follows from the font size
        // alone.
        const double s = Symbols::boxSide(e.env->font.size);
        return {s, s};
    }
    double baseline(Element&, Size s, bool, LayoutContext&) const override { return s.height * 0.85; }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const EnvironmentValues& env = *e.env;
        const Paint primary = env.foregroundPaint();
        const Paint secondary =
            env.symbolRenderingMode == SymbolRenderingMode::hierarchical ? primary.opacity(0.5) : primary;
        const double side = Symbols::boxSide(env.font.size);
        // The box is centered in the frame and keeps the font's size, so a larger frame adds room
        // around the symbol instead of stretching it.
        const Rect box{e.frame.midX() - side / 2, e.frame.midY() - side / 2, side, side};
        if (glyph)
            Symbols::draw(ctx.canvas, *glyph, box, env.font.weight, primary, secondary);
        else
            Symbols::drawPlaceholder(ctx.canvas, box, primary);
    }
};

class ImageNode final : public Node {
  public:
    explicit ImageNode(std::shared_ptr<const Image> i) : image(std::move(i)) {}
    std::shared_ptr<const Image> image;
    Role role() const override { return Role::image; }
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element&, ProposedSize, LayoutContext&) const override
    {
        // Without an image the view takes no room, and draw() paints nothing.
        return image ? Size{image->width(), image->height()} : Size{};
    }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        if (image)
            ctx.canvas.drawImage(*image, e.frame);
    }
};

// Plays symbol effects on the view below: discrete plays when the value
// changes, continuous effects while active.
class SymbolEffectNode final : public ModifierNode {
  public:
    SymbolEffectNode(View c, SymbolEffect fx) : ModifierNode(std::move(c)), effect(fx) {}
    SymbolEffect effect;

    static bool continuous(SymbolEffect::Kind k)
    {
        // Kinds that loop while active; the others play once per change of value.
        return k == SymbolEffect::Kind::variableColor || k == SymbolEffect::Kind::breathe;
    }
    static double discreteDuration(SymbolEffect::Kind k)
    {
        switch (k) {
        case SymbolEffect::Kind::bounce:
            return 0.5;
        case SymbolEffect::Kind::rotate:
            return 0.9;
        case SymbolEffect::Kind::wiggle:
            return 0.7;
        default:
            return 0.5;
        }
    }

    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // Leaves before the track is touched, so no play starts here; draw() checks the setting
        // again because the track may still be active from an earlier build.
        if (e.env->reduceMotion)
            return; // reduced motion: no symbol effect plays or runs
        auto& track = ctx.host.effectTrack(e.key);
        const double now = ctx.host.now();
        if (effect.value) {
            // The first build only records the value, so a symbol does not play on appearing. The
            // comparison must come before `lastValue` is overwritten.
            if (track.seen && track.lastValue != effect.value)
                track.playStarted = now;
            track.lastValue = effect.value;
        }
        const bool runs = effect.isActive && continuous(effect.kind);
        // Only the step from inactive to active sets the start time; otherwise each rebuild would
        // throw the loop back to its beginning.
        if (runs && !track.active)
            track.activeSince = now;
        track.active = runs;
        track.seen = true;
        // One second outlasts the longest play (0.9 s for rotate), so a frame still comes after
        // its end and shows the symbol at rest.
        if (track.playStarted + 1.0 > now)
            ctx.host.requestContinuousFrames(track.playStarted + 1.0);
    }

    EffectLook look(const Element& e, ViewHost& host, double now) const
    {
        EffectLook l;
        auto& track = host.effectTrack(e.key);
        // A discrete play (the bounce for continuous kinds).
        const auto playKind = continuous(effect.kind) ? SymbolEffect::Kind::bounce : effect.kind;
        const double t = now - track.playStarted;
        const double dur = discreteDuration(playKind);
        // At `t == dur` the play is over and the look stays neutral.
        if (t >= 0 && t < dur) {
            const double x = t / dur;
            switch (playKind) {
            case SymbolEffect::Kind::bounce:
                // The swell fades as x nears 1: 0.25 s into the 0.5 s play x is 0.5, the second
                // sine is 0 and the scale is 1 + 0.22 * 0.5 = 1.11.
                l.scale = 1 + 0.22 * std::sin(std::numbers::pi * x) * (1 - x) -
                          0.06 * std::sin(std::numbers::pi * x * 2) * x;
                break;
            case SymbolEffect::Kind::rotate:
                // Fast at first, then easing out: halfway through, 360 * (1 - 0.125) = 315 degrees
                // are already done.
                l.rotation = 360 * (1 - std::pow(1 - x, 3));
                break;
            case SymbolEffect::Kind::wiggle:
                // Three full swings whose reach shrinks from 14 degrees to 0.
                l.rotation = 14 * std::sin(x * 6 * std::numbers::pi) * (1 - x);
                break;
            default:
                break;
            }
        }
        if (track.active) {
            const double s = now - track.activeSince;
            if (effect.kind == SymbolEffect::Kind::variableColor) {
                // A stand-in for layers lighting in turn: the symbol pulses between
                // dim (inactive layers dimmed) and full.
                const double phase = std::fmod(s, 1.2) / 1.2;
                const double low = effect.dimInactiveLayers ? 0.45 : 0.8;
                l.opacity *= low + (1 - low) * (0.5 + 0.5 * std::cos(phase * 2 * std::numbers::pi));
            } else if (effect.kind == SymbolEffect::Kind::breathe) {
                const double phase = std::fmod(s, 2.0) / 2.0;
                // Runs 0, 1, 0 over two seconds. After one second b is 1, giving scale 1.08 and
                // opacity 0.75; multiplying keeps a bounce playing at the same time.
                const double b = 0.5 - 0.5 * std::cos(phase * 2 * std::numbers::pi);
                l.scale *= 1 + 0.08 * b;
                l.opacity *= 1 - 0.25 * b;
            }
        }
        return l;
    }

    void draw(const Element& e, DrawContext& ctx) const override
    {
        if (e.env->reduceMotion)
            return ctx.drawChildren(e);
        // A running effect asks for the next frame only when it was drawn: one
        // that stopped, or sits in a hidden view, asks for none.
        if (ctx.host.effectTrack(e.key).active)
            ctx.host.requestNextFrame();
        // Comes after the frame request: a loop passing through its resting look takes the early
        // exit below and would otherwise stall there.
        const EffectLook l = look(e, ctx.host, ctx.now);
        if (l.scale == 1 && l.rotation == 0 && l.opacity == 1)
            return ctx.drawChildren(e);
        ctx.canvas.save();
        const Point c = e.frame.center();
        ctx.canvas.concat(Transform::about(c, Transform::rotation(l.rotation * std::numbers::pi / 180)
                                                  .then(Transform::scaling(l.scale, l.scale))));
        // Set between save and restore, so the alpha and the transform reach only this view's
        // children.
        ctx.canvas.multiplyAlpha(l.opacity);
        ctx.drawChildren(e);
        ctx.canvas.restore();
    }
};

} // namespace

View SymbolImage(std::string name)
{
    return View(std::make_shared<SymbolNode>(std::move(name)));
}
View ImageView(std::shared_ptr<const Image> image)
{
    return View(std::make_shared<ImageNode>(std::move(image)));
}
View View::symbolEffect(SymbolEffect effect) const
{
    return View(std::make_shared<SymbolEffectNode>(*this, effect));
}

} // namespace kit
