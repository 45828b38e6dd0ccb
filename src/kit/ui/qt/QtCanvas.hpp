#pragma once

#include "kit/ui/Canvas.hpp"
#include "kit/ui/qt/QtBlurCache.hpp"
#include "kit/ui/qt/QtLayerBlur.hpp"
#include "kit/ui/qt/QtShadowCache.hpp"
#include "kit/ui/qt/QtShapeCache.hpp"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <memory>
#include <vector>

namespace kit::qt {

QPainterPath toQt(const Path& path, FillRule rule = FillRule::nonZero);
QBrush toBrush(const Paint& paint, const Rect& bounds);
QColor toQColor(const Color& c);

// A Canvas over a QPainter (an image or a widget). Layers are offscreen images
// kept in a pool, so a steady frame allocates nothing new.
class QtCanvas final : public Canvas {
  public:
    // Offscreen layer images, blurred shadows and pictures of shapes, reused
    // from frame to frame by whoever owns it.
    struct Pool {
        explicit Pool(std::size_t shapeBudget = QtShapeCache::byteBudget) : shapes(shapeBudget) {}

        // Pixel stores for layers and coverage. A layer borrows the smallest
        // free store that holds it and draws into its top-left corner, so a
        // window made smaller or a panel that shrinks paints into memory it
        // already has: fresh memory is zeroed page by page by the system,
        // which is what made the first paints after a start or a resize slow.
        std::vector<std::unique_ptr<QImage>> images;
        std::vector<QImage*> free;
        // Stores never lent yet: their memory came clear from the system, so their first layer needs no
        // clearing, and the pages it leaves undrawn are never touched.
        std::vector<const QImage*> clear;
        QtShadowCache shadows;
        LayerBlurBuffers blur;
        QtBlurCache blurs;
        QtShapeCache shapes;

        // Lets all of it go, while no canvas draws with the pool (a sheet-sized store, the shadows and
        // blurs of panels that have closed): the next paint makes what it needs again.
        void release();
    };
    explicit QtCanvas(QPainter& painter, Pool* pool = nullptr);
    ~QtCanvas() override;

    void save() override;
    void restore() override;
    void concat(const Transform& t) override;
    void multiplyAlpha(double alpha) override;
    void clipRect(const Rect& r) override;
    void fill(const Path& path, const Paint& paint, const Rect& bounds, FillRule rule) override;
    void stroke(const Path& path, const StrokeStyle& style, const Paint& paint, const Rect& bounds) override;
    void drawText(const TextLayout& text, Point origin, const Paint& paint, const Rect& bounds) override;
    void drawImage(const Image& image, const Rect& dest,
                   ImageSampling sampling = ImageSampling::smooth) override;
    void beginLayer(const Rect& bounds) override;
    void endLayer(const LayerEffect& effect) override;
    bool endLayerOverKeptShadow(const LayerEffect& effect, std::uint64_t owner, const Rect& whole) override;
    void setCompositionMode(CompositionMode mode) override;

  private:
    // A store borrowed from the pool and the image of one layer's size over it.
    struct Borrowed {
        QImage* store = nullptr;
        std::unique_ptr<QImage> image; // its address stays put while a painter draws into it
    };
    struct Layer {
        QPainter* outer;
        Borrowed pixels; // before the painter, which must end before its image goes
        std::unique_ptr<QPainter> painter;
        QImage* image;
        QRect deviceRect;
        QTransform transform; // the outer transform at beginLayer
    };
    QPainter& current() { return layers_.empty() ? root_ : *layers_.back().painter; }
    Borrowed acquire(QSize size);
    static std::unique_ptr<QImage> clearStore(QSize size);
    void fillThroughCoverage(const QPainterPath& shape, const QBrush& brush, const QRect& device);
    bool fillTranslucentColour(const QPainterPath& shape, const QBrush& brush);
    bool drawKeptShape(const QtShapeCache::Shape& drawing, const QBrush& brush,
                       const std::function<QPainterPath()>& outline);
    Layer popLayer();
    // Blurs a layer's pixels as `fx` says, or puts in the blur kept from an earlier frame.
    void blurInPlace(Layer& l, const LayerEffect& fx);
    // Where the current painter's pixel (0, 0) lies on the surface: layers
    // inside layers paint into images placed at their device rectangles.
    QPoint surfaceOrigin() const;
    void release(Borrowed& pixels);

    QPainter& root_;
    std::vector<Layer> layers_;
    Pool ownPool_;
    Pool* pool_;
};

} // namespace kit::qt
