#pragma once

#include "kit/ui/Image.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/StrokeStyle.hpp"
#include "kit/ui/TextEngine.hpp"

#include <cstdint>
#include <optional>

namespace kit {

enum class CompositionMode { sourceOver, sourceAtop, destinationIn, copy };
// How a scaled image is sampled: smoothly, or nearest pixel so each pixel stays a sharp block.
enum class ImageSampling { smooth, nearest };

struct Shadow {
    Color color;
    double radius = 0;
    double x = 0;
    double y = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// How a layer is put back onto what lies below it.
struct LayerEffect {
    double opacity = 1;
    std::optional<Path> mask;     // antialiased clip, in the coordinates of beginLayer
    std::optional<Shadow> shadow; // drawn from the layer's coverage, below it
    // A Gaussian blur of the layer's content (after its mask), its standard deviation in points under
    // the layer's transform; 0: none. The layer should reach `blurReach` past what it holds, or the
    // blur is cut off at its edge.
    double blur = 0;
    // The view whose drawing is blurred (0: unknown): while what it draws stays the same, its blur is
    // not made again. Kept for later frames only when `keepBlur` says the layer holds all of it.
    std::uint64_t blurOwner = 0;
    bool keepBlur = false;
    CompositionMode mode = CompositionMode::sourceOver;
    // The view whose whole layer this is: its shadow is kept for repaints of
    // part of it (0: not kept).
    std::uint64_t keepShadowFor = 0;
    // The view that casts the shadow (0: unknown): views of one size keep
    // their blurred shadows apart, so two of them in a frame do not take
    // each other's place and blur again on every paint.
    std::uint64_t shadowCaster = 0;
};

// How far a blur of `radius` points spreads what it blurs: past three standard deviations nothing of it
// shows.
inline double blurReach(double radius)
{
    return radius * 3 + 2;
}

// Where views draw. Gradients are given in unit points of `bounds`, the box of
// the shape they paint. The Qt backend paints with QPainter; tests may record.
class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void concat(const Transform& t) = 0;
    // Multiplies into the alpha of everything drawn until the matching restore.
    virtual void multiplyAlpha(double alpha) = 0;
    virtual void clipRect(const Rect& r) = 0;
    virtual void fill(const Path& path, const Paint& paint, const Rect& bounds,
                      FillRule rule = FillRule::nonZero) = 0;
    virtual void stroke(const Path& path, const StrokeStyle& style, const Paint& paint,
                        const Rect& bounds) = 0;
    virtual void drawText(const TextLayout& text, Point origin, const Paint& paint, const Rect& bounds) = 0;
    virtual void drawImage(const Image& image, const Rect& dest,
                           ImageSampling sampling = ImageSampling::smooth) = 0;
    // Everything drawn until endLayer goes to a transparent layer covering
    // `bounds` (current coordinates), which is then composited with `effect`.
    virtual void beginLayer(const Rect& bounds) = 0;
    virtual void endLayer(const LayerEffect& effect) = 0;
    // Ends a layer that covers part of a shadowed view (a partial repaint) and
    // puts it over the shadow kept when the view `owner` was last drawn whole,
    // its layer then covering `whole` (current coordinates), as long as the
    // coverage in this part still casts that shadow. Otherwise the layer is
    // discarded, nothing is drawn, and the caller draws the shadow afresh.
    virtual bool endLayerOverKeptShadow(const LayerEffect& effect, std::uint64_t owner, const Rect& whole)
    {
        (void)owner;
        (void)whole;
        LayerEffect nothing = effect;
        nothing.opacity = 0;
        nothing.shadow.reset();
        endLayer(nothing);
        return false;
    }
    virtual void setCompositionMode(CompositionMode mode) = 0;
};

} // namespace kit
