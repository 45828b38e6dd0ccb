// The canvas's layers: offscreen images drawn into and put back with their
// opacity, mask, blur or shadow, and the pool of images they reuse.
#include "kit/ui/qt/QtCanvas.hpp"

#include "kit/ui/qt/QtPaintRoutes.hpp"

#include <cmath>
#include <cstdlib>
#include <new>

namespace kit::qt {

QtCanvas::Borrowed QtCanvas::acquire(QSize size)
{
    // The smallest free store that holds the size: a large store lent to a
    // small layer would leave the next large layer without one.
    auto best = pool_->free.end();
    for (auto it = pool_->free.begin(); it != pool_->free.end(); ++it) {
        const QSize held = (*it)->size();
        if (held.width() >= size.width() && held.height() >= size.height() &&
            (best == pool_->free.end() ||
             qint64(held.width()) * held.height() < qint64((*best)->width()) * (*best)->height()))
            best = it;
    }
    Borrowed pixels;
    if (best != pool_->free.end()) {
        pixels.store = *best;
        pool_->free.erase(best);
    } else {
        // Keep the pool small: drop the smallest free store before adding one.
        if (pool_->free.size() > 64) {
            const auto smallest =
                std::min_element(pool_->free.begin(), pool_->free.end(), [](auto* a, auto* b) {
                    return qint64(a->width()) * a->height() < qint64(b->width()) * b->height();
                });
            QImage* victim = *smallest;
            pool_->free.erase(smallest);
            std::erase(pool_->clear, victim);
            std::erase_if(pool_->images, [victim](const auto& p) { return p.get() == victim; });
        }
        pool_->images.push_back(clearStore(size));
        pixels.store = pool_->images.back().get();
        pool_->clear.push_back(pixels.store);
    }
    pixels.image =
        std::make_unique<QImage>(pixels.store->bits(), size.width(), size.height(),
                                 pixels.store->bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    pixels.image->setDotsPerMeterX(2835);
    pixels.image->setDotsPerMeterY(2835);
    // Transparent is all zero bytes: a store's first layer finds its memory clear already.
    if (std::erase(pool_->clear, pixels.store) == 0)
        pixels.image->fill(Qt::transparent);
    return pixels;
}

// A store over memory the C library hands out cleared (`calloc`): a large block comes fresh from the system,
// already zero, so nothing writes it until a layer draws into it.
std::unique_ptr<QImage> QtCanvas::clearStore(QSize size)
{
    const qsizetype row = qsizetype(size.width()) * 4;
    void* memory = std::calloc(std::size_t(row) * std::size_t(size.height()), 1);
    if (memory == nullptr)
        throw std::bad_alloc();
    return std::make_unique<QImage>(
        static_cast<uchar*>(memory), size.width(), size.height(), row, QImage::Format_ARGB32_Premultiplied,
        [](void* info) { std::free(info); }, memory);
}

void QtCanvas::release(Borrowed& pixels)
{
    pixels.image.reset();
    if (pixels.store)
        pool_->free.push_back(pixels.store);
    pixels.store = nullptr;
}

static QRect deviceRect(const QTransform& t, const Rect& bounds)
{
    return t.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height)).toAlignedRect();
}

// The pixels of `painter`'s device a layer over `bounds` (coordinates of `t`) covers.
static QRect layerDeviceRect(const QPainter& painter, const QTransform& t, const Rect& bounds)
{
    return deviceRect(t, bounds).intersected(
        QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height())));
}

// The blur radius of a shadow in device pixels, under the layer's transform.
static int deviceShadowRadius(const Shadow& shadow, const QTransform& t)
{
    const double scale = std::sqrt(std::abs(t.determinant()));
    return int(std::lround(shadow.radius * scale * 0.5));
}

static QPointF deviceShadowOffset(const Shadow& shadow, const QTransform& t)
{
    return t.map(QPointF(shadow.x, shadow.y)) - t.map(QPointF(0, 0));
}

void QtCanvas::beginLayer(const Rect& bounds)
{
    QPainter& outer = current();
    const QTransform t = outer.transform();
    QRect device = layerDeviceRect(outer, t, bounds);
    if (device.isEmpty())
        device = QRect(0, 0, 1, 1);
    Layer l;
    l.outer = &outer;
    l.pixels = acquire(device.size());
    l.image = l.pixels.image.get();
    l.deviceRect = device;
    l.transform = t;
    l.painter = std::make_unique<QPainter>(l.image);
    l.painter->setRenderHint(QPainter::Antialiasing, true);
    l.painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    l.painter->setTransform(t * QTransform::fromTranslate(-device.x(), -device.y()));
    layers_.push_back(std::move(l));
}

// Three box blurs in a row approach a Gaussian; only the alpha is blurred. A wide
// blur works on a grid of k × k blocks and is spread back bilinearly: the
// result is soft anyway, and the work falls by k². The buffers are the shadow cache's, kept between calls.
static void blurAlpha(QImage& img, int radius, QtShadowCache::BlurBuffers& buffers)
{
    if (radius < 1)
        return;
    const int k = radius >= 24 ? 4 : radius >= 10 ? 2 : 1;
    const int W = img.width(), H = img.height();
    const int w = (W + k - 1) / k, h = (H + k - 1) / k;
    const int r = std::max(1, radius / k);
    std::vector<int>& a = buffers.grid;
    std::vector<int>& tmp = buffers.scratch;
    a.assign(std::size_t(w) * std::size_t(h), 0);
    tmp.resize(a.size());
    for (int y = 0; y < H; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int* dst = &a[std::size_t(y / k) * std::size_t(w)];
        for (int x = 0; x < W; ++x)
            dst[x / k] += qAlpha(row[x]);
    }
    if (k > 1)
        for (auto& v : a)
            v /= k * k;
    auto pass = [&](const std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        const int strideI = horizontal ? 1 : w, strideJ = horizontal ? w : 1;
        const int span = 2 * r + 1;
        for (int j = 0; j < m; ++j) {
            const int* in = &src[std::size_t(j * strideJ)];
            int* out = &dst[std::size_t(j * strideJ)];
            long sum = 0;
            for (int i = 0; i <= std::min(r, n - 1); ++i)
                sum += in[i * strideI];
            for (int i = 0; i < n; ++i) {
                out[i * strideI] = int(sum / span);
                const int add = i + r + 1, sub = i - r;
                if (add < n)
                    sum += in[add * strideI];
                if (sub >= 0)
                    sum -= in[sub * strideI];
            }
        }
    };
    for (int pass3 = 0; pass3 < 3; ++pass3) {
        pass(a, tmp, true);
        pass(tmp, a, false);
    }
    for (int y = 0; y < H; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double fy = std::clamp((y + 0.5) / k - 0.5, 0.0, double(h - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, h - 1);
        const double ty = fy - y0;
        for (int x = 0; x < W; ++x) {
            int v;
            if (k == 1) {
                v = a[std::size_t(y * w + x)];
            } else {
                const double fx = std::clamp((x + 0.5) / k - 0.5, 0.0, double(w - 1));
                const int x0 = int(fx), x1 = std::min(x0 + 1, w - 1);
                const double tx = fx - x0;
                const double top = a[std::size_t(y0 * w + x0)] * (1 - tx) + a[std::size_t(y0 * w + x1)] * tx;
                const double bottom =
                    a[std::size_t(y1 * w + x0)] * (1 - tx) + a[std::size_t(y1 * w + x1)] * tx;
                v = int(top * (1 - ty) + bottom * ty + 0.5);
            }
            row[x] = qRgba(0, 0, 0, std::clamp(v, 0, 255));
        }
    }
}

// Whether a device offset falls on whole pixels.
static bool isWholePixels(QPointF offset)
{
    return offset.x() == std::round(offset.x()) && offset.y() == std::round(offset.y());
}

QPoint QtCanvas::surfaceOrigin() const
{
    QPoint origin;
    for (const Layer& l : layers_)
        origin += l.deviceRect.topLeft();
    return origin;
}

QtCanvas::Layer QtCanvas::popLayer()
{
    Layer l = std::move(layers_.back());
    layers_.pop_back();
    return l;
}

bool QtCanvas::endLayerOverKeptShadow(const LayerEffect& fx, std::uint64_t owner, const Rect& whole)
{
    if (layers_.empty())
        return false;
    Layer l = popLayer();
    l.painter->end();
    const QPoint origin = surfaceOrigin();
    QtShadowCache::KeptShadow kept;
    if (fx.shadow && !fx.mask && fx.mode == CompositionMode::sourceOver)
        kept = pool_->shadows.kept(
            owner,
            deviceRect(l.transform, whole)
                .translated(origin)
                .intersected(QRect(0, 0, root_.device()->width(), root_.device()->height())),
            deviceShadowRadius(*fx.shadow, l.transform), toQColor(fx.shadow->color), *l.image,
            l.deviceRect.translated(origin));
    const QImage* shadow = kept.image;
    if (shadow) {
        QPainter& outer = *l.outer;
        beginPixelCopy(outer, fx.opacity);
        // Only the part of the kept shadow under this layer, pixel for pixel.
        const QPoint at = kept.origin - origin + deviceShadowOffset(*fx.shadow, l.transform).toPoint();
        const QRect target = l.deviceRect.intersected(QRect(at, shadow->size()));
        outer.drawImage(target.topLeft(), *shadow, target.translated(-at));
        outer.drawImage(l.deviceRect.topLeft(), *l.image);
        outer.restore();
    }
    release(l.pixels);
    return shadow != nullptr;
}

void QtCanvas::blurInPlace(Layer& l, const LayerEffect& fx)
{
    const double sigma = fx.blur * std::sqrt(std::abs(l.transform.determinant()));
    const QRect onSurface = l.deviceRect.translated(surfaceOrigin());
    if (fx.blurOwner && pool_->blurs.reuse(fx.blurOwner, onSurface, sigma, *l.image))
        return;
    if (fx.blurOwner && fx.keepBlur)
        pool_->blurs.keepSource(fx.blurOwner, onSurface, sigma, *l.image);
    blurLayer(*l.image, onSurface.topLeft(), sigma, pool_->blur);
    if (fx.blurOwner && fx.keepBlur)
        pool_->blurs.keepBlurred(fx.blurOwner, *l.image);
}

void QtCanvas::endLayer(const LayerEffect& fx)
{
    if (layers_.empty())
        return;
    Layer l = popLayer();
    if (fx.mask) {
        // Erase everything outside the mask: the layer's rectangle with the shape
        // cut out, drawn in destination-out (antialiased at the edge).
        l.painter->save();
        QPainterPath outside = l.painter->transform().map(toQt(*fx.mask));
        l.painter->resetTransform();
        outside.addRect(QRectF(l.image->rect()).adjusted(-2, -2, 2, 2));
        outside.setFillRule(Qt::OddEvenFill);
        l.painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
        inRowBands(*l.painter, l.image->rect(), Spans::fewPerRow,
                   [&] { l.painter->fillPath(outside, Qt::black); });
        l.painter->restore();
    }
    l.painter->end();
    if (fx.blur > 0)
        blurInPlace(l, fx);
    QPainter& outer = *l.outer;
    beginPixelCopy(outer, fx.opacity);
    if (fx.shadow && fx.shadow->color.alpha > 0) {
        // The shadow is the layer's coverage, blurred and tinted, drawn below it.
        const QImage& shadow = pool_->shadows.shadow(*l.image, deviceShadowRadius(*fx.shadow, l.transform),
                                                     toQColor(fx.shadow->color), &blurAlpha, fx.shadowCaster);
        if (fx.keepShadowFor)
            pool_->shadows.keep(fx.keepShadowFor, l.deviceRect.translated(surfaceOrigin()), shadow);
        const QPointF off = deviceShadowOffset(*fx.shadow, l.transform);
        // A shadow offset between pixels is sampled smoothly, as before.
        const bool between = !isWholePixels(off);
        const QPointF at(l.deviceRect.x() + off.x(), l.deviceRect.y() + off.y());
        outer.setRenderHint(QPainter::SmoothPixmapTransform, between);
        inRowBands(outer, paintedDeviceRect(outer, QRectF(at, shadow.size())),
                   between ? Spans::fewPerRow : Spans::none, [&] { outer.drawImage(at, shadow); });
        outer.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    switch (fx.mode) {
    case CompositionMode::sourceAtop:
        outer.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        break;
    case CompositionMode::destinationIn:
        outer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        break;
    case CompositionMode::copy:
        outer.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    case CompositionMode::sourceOver:
        break;
    }
    // Qt blits a layer straight only over source-over; other modes blend span by span.
    inRowBands(outer, paintedDeviceRect(outer, QRectF(l.deviceRect)),
               fx.mode != CompositionMode::sourceOver ? Spans::perRow : Spans::none,
               [&] { outer.drawImage(l.deviceRect.topLeft(), *l.image); });
    outer.restore();
    release(l.pixels);
}

} // namespace kit::qt
