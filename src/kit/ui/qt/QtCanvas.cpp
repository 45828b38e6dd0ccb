#include "kit/ui/qt/QtCanvas.hpp"

#include "kit/ui/qt/QtTextEngine.hpp"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QConicalGradient>
#include <QRadialGradient>

#include <cmath>
#include <optional>

namespace kit::qt {

QColor toQColor(const Color& c)
{
    return QColor::fromRgbF(float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
                            float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

QPainterPath toQt(const Path& path, FillRule rule)
{
    QPainterPath q;
    q.setFillRule(rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const auto& el : path.elements()) {
        switch (el.verb) {
        case Path::Verb::move:
            q.moveTo(el.p[0].x, el.p[0].y);
            break;
        case Path::Verb::line:
            q.lineTo(el.p[0].x, el.p[0].y);
            break;
        case Path::Verb::cubic:
            q.cubicTo(el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
            break;
        case Path::Verb::close:
            q.closeSubpath();
            break;
        }
    }
    return q;
}

static void setStops(QGradient& g, const std::vector<GradientStop>& stops)
{
    for (const auto& s : stops)
        g.setColorAt(std::clamp(s.location, 0.0, 1.0), toQColor(s.color));
}

QBrush toBrush(const Paint& paint, const Rect& b)
{
    if (const Color* c = paint.color())
        return QBrush(toQColor(*c));
    if (auto* lg = std::get_if<LinearGradient>(&paint.value)) {
        const Point s = lg->start.in(b), e = lg->end.in(b);
        QLinearGradient g(s.x, s.y, e.x, e.y);
        setStops(g, lg->stops);
        return QBrush(g);
    }
    if (auto* rg = std::get_if<RadialGradient>(&paint.value)) {
        const Point c = rg->center.in(b);
        QRadialGradient g(c.x, c.y, rg->endRadius, c.x, c.y, rg->startRadius);
        setStops(g, rg->stops);
        return QBrush(g);
    }
    if (auto* ag = std::get_if<AngularGradient>(&paint.value)) {
        const Point c = ag->center.in(b);
        // Qt's conical gradient turns counter-clockwise from its angle; ours turns
        // clockwise (y down), so the stops run mirrored.
        QConicalGradient g(c.x, c.y, -ag->startAngle);
        for (const auto& s : ag->stops)
            g.setColorAt(std::clamp(1.0 - s.location, 0.0, 1.0), toQColor(s.color));
        return QBrush(g);
    }
    return QBrush();
}

QtCanvas::QtCanvas(QPainter& painter, Pool* pool) : root_(painter), pool_(pool ? pool : &ownPool_)
{
    root_.setRenderHint(QPainter::Antialiasing, true);
    root_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QtCanvas::~QtCanvas()
{
    while (!layers_.empty())
        endLayer({});
}

void QtCanvas::save()
{
    current().save();
}
void QtCanvas::restore()
{
    current().restore();
}

void QtCanvas::concat(const Transform& t)
{
    current().setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
}

void QtCanvas::multiplyAlpha(double alpha)
{
    current().setOpacity(current().opacity() * alpha);
}

void QtCanvas::clipRect(const Rect& r)
{
    current().setClipRect(QRectF(r.x, r.y, r.width, r.height), Qt::IntersectClip);
}

// Readies `outer` to put a layer back pixel for pixel. Smooth sampling is off:
// an unscaled copy at whole pixels samples alike either way, and with it on
// Qt's raster engine leaves its direct blit for span filling, which it splits
// over worker threads: a hand-off that costs a small repaint more than the copy.
static void beginPixelCopy(QPainter& outer, double opacity)
{
    outer.save();
    outer.resetTransform();
    outer.setOpacity(outer.opacity() * opacity);
    outer.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Qt's raster engine hands drawing that it paints span by span (antialiased
// edges, gradients, translucent colours, images put down with smooth
// sampling) to its worker threads once one call carries more than 95 spans.
// For drawing the size of a repainted tile, waking the threads and waiting
// for them costs more than the blending, so such drawing is done in bands of
// rows that stay under that on this thread: a row of an antialiased outline
// makes a few spans, a row of a plain rectangle or image one. Each band is
// clipped to whole device rows, so every pixel is covered and blended once,
// as in one call. Large areas keep Qt's threads.
enum class Spans { none = 0, perRow = 64, fewPerRow = 24 }; // rows a band may take
constexpr int largestBandedArea = 512 * 512;                // device pixels

// The device pixels a fill of `shape` with `painter` can touch.
static QRect paintedDeviceRect(const QPainter& painter, const QRectF& shape)
{
    QRect device = painter.transform().mapRect(shape).toAlignedRect().adjusted(-1, -1, 1, 1);
    device &= QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    if (painter.hasClipping())
        device &=
            painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    return device;
}

static bool blendsOverSourceOver(const QPainter& painter)
{
    return painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Runs `draw`, which paints within `device` (device pixels of `painter`), in
// bands of rows when Qt would otherwise hand it to its threads.
template <class Draw> static void inRowBands(QPainter& painter, const QRect& device, Spans spans, Draw&& draw)
{
    const int rows = int(spans);
    if (rows == 0 || device.height() <= rows || device.width() * device.height() > largestBandedArea) {
        draw();
        return;
    }
    const QTransform t = painter.transform();
    for (int y = device.top(); y <= device.bottom(); y += rows) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(QRect(device.left(), y, device.width(), std::min(rows, device.bottom() + 1 - y)),
                            Qt::IntersectClip);
        painter.setTransform(t);
        draw();
        painter.restore();
    }
}

// Qt blends a translucent plain colour (or any colour under a painter's
// opacity) along an antialiased edge with its threads, handing each batch of
// coverage runs over and waiting for it: on a shape a few dozen pixels tall
// that costs ten to forty times the same fill in an opaque colour, which it
// writes straight. Such fills go through their coverage, drawn opaque.
static bool isTranslucentColour(const QPainter& painter, const QBrush& brush)
{
    return brush.style() == Qt::SolidPattern && painter.testRenderHint(QPainter::Antialiasing) &&
           (brush.color().alpha() < 255 || painter.opacity() < 1);
}
constexpr int largestMaskedArea = 1024 * 1024; // device pixels

// A path that is one rectangle along the axes (as Path::addRect makes it).
static std::optional<Rect> axisAlignedRect(const Path& path)
{
    const auto& e = path.elements();
    if (e.size() != 5 || e[0].verb != Path::Verb::move || e[4].verb != Path::Verb::close)
        return std::nullopt;
    for (std::size_t i = 1; i < 4; ++i) {
        const Point a = e[i - 1].p[0], b = e[i].p[0];
        if (e[i].verb != Path::Verb::line || (a.x != b.x && a.y != b.y))
            return std::nullopt;
    }
    const Point a = e[0].p[0], c = e[2].p[0];
    if (e[3].p[0].x != a.x && e[3].p[0].y != a.y)
        return std::nullopt;
    return Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

static bool onWholePixels(double v)
{
    return std::abs(v - std::round(v)) < 1e-9;
}

// A rectangle whose edges fall on whole device pixels covers each pixel wholly
// or not at all, so antialiasing changes none of its pixels; without it Qt
// fills rows straight, several times faster than through its rasterizer.
static std::optional<QRectF> pixelAlignedRect(const QPainter& painter, const Path& path)
{
    const auto r = axisAlignedRect(path);
    if (!r || painter.transform().type() > QTransform::TxScale)
        return std::nullopt;
    const QRectF device = painter.transform().mapRect(QRectF(r->x, r->y, r->width, r->height));
    if (!onWholePixels(device.left()) || !onWholePixels(device.top()) || !onWholePixels(device.right()) ||
        !onWholePixels(device.bottom()))
        return std::nullopt;
    return QRectF(r->x, r->y, r->width, r->height);
}

// Qt blends a gradient that changes along a row slowly span by span once
// antialiased edges cut the rows (about ten times a plain fill).
static bool gradientAcrossRows(const QBrush& brush, const QTransform& t)
{
    if (brush.style() == Qt::RadialGradientPattern || brush.style() == Qt::ConicalGradientPattern)
        return true;
    if (brush.style() != Qt::LinearGradientPattern)
        return false;
    const auto* g = static_cast<const QLinearGradient*>(brush.gradient());
    const QLineF device = t.map(QLineF(g->start(), g->finalStop()));
    return std::abs(device.dx()) > 1e-9;
}

void QtCanvas::fill(const Path& path, const Paint& paint, const Rect& bounds, FillRule rule)
{
    QPainter& p = current();
    const QBrush brush = toBrush(paint, bounds);
    if (const auto rect = pixelAlignedRect(p, path)) {
        const QRect device = paintedDeviceRect(p, *rect);
        if (device.isEmpty())
            return;
        const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::Antialiasing, false);
        inRowBands(p, device, Spans::perRow, [&] { p.fillRect(*rect, brush); });
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        return;
    }
    const QPainterPath shape = toQt(path, rule);
    if (fillTranslucentColour(shape, brush))
        return;
    const QRect device = paintedDeviceRect(p, shape.boundingRect());
    if (device.isEmpty())
        return;
    if (gradientAcrossRows(brush, p.transform()) && blendsOverSourceOver(p) &&
        device.width() * device.height() <= largestBandedArea) {
        fillThroughCoverage(shape, brush, device);
        return;
    }
    inRowBands(p, device, Spans::fewPerRow, [&] { p.fillPath(shape, brush); });
}

// The shape's antialiased coverage is drawn alone, the paint fills it
// without antialiasing (whole rows), and the result is put over the canvas:
// the same pixels as a direct fill but for rounding, at a third of the cost
// of a gradient and a tenth or less of a translucent colour's.
void QtCanvas::fillThroughCoverage(const QPainterPath& shape, const QBrush& brush, const QRect& device)
{
    QPainter& p = current();
    const QTransform toImage = p.transform() * QTransform::fromTranslate(-device.x(), -device.y());
    QImage* image = acquire(device.size());
    {
        QPainter coverage(image);
        coverage.setRenderHint(QPainter::Antialiasing, true);
        coverage.setTransform(toImage);
        // Opaque, so Qt writes it on this thread: no bands.
        coverage.fillPath(shape, Qt::black);
        coverage.resetTransform();
        coverage.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QBrush placed = brush;
        placed.setTransform(brush.transform() * toImage);
        inRowBands(coverage, image->rect(), Spans::perRow, [&] { coverage.fillRect(image->rect(), placed); });
    }
    beginPixelCopy(p, 1);
    p.drawImage(device.topLeft(), *image);
    p.restore();
    release(image);
}

// Fills `shape` with a translucent plain colour through its coverage (see
// isTranslucentColour); false when it is another kind of fill, which the
// caller draws.
bool QtCanvas::fillTranslucentColour(const QPainterPath& shape, const QBrush& brush)
{
    QPainter& p = current();
    if (!isTranslucentColour(p, brush) || !blendsOverSourceOver(p))
        return false;
    const QRect device = paintedDeviceRect(p, shape.boundingRect());
    if (device.isEmpty())
        return true;
    if (device.width() * device.height() > largestMaskedArea)
        return false;
    fillThroughCoverage(shape, brush, device);
    return true;
}

void QtCanvas::stroke(const Path& path, const StrokeStyle& s, const Paint& paint, const Rect& bounds)
{
    if (s.lineWidth <= 0)
        return;
    QPen pen(toBrush(paint, bounds), s.lineWidth);
    pen.setCapStyle(s.lineCap == LineCap::round    ? Qt::RoundCap
                    : s.lineCap == LineCap::square ? Qt::SquareCap
                                                   : Qt::FlatCap);
    pen.setJoinStyle(s.lineJoin == LineJoin::round   ? Qt::RoundJoin
                     : s.lineJoin == LineJoin::bevel ? Qt::BevelJoin
                                                     : Qt::MiterJoin);
    // Qt measures the miter limit in half line widths.
    pen.setMiterLimit(s.miterLimit / 2);
    if (!s.dash.empty()) {
        QList<qreal> pattern;
        for (double d : s.dash)
            pattern.push_back(std::max(d, 1e-3) / s.lineWidth);
        if (pattern.size() % 2 == 1)
            pattern.append(pattern); // an odd list repeats
        pen.setDashPattern(pattern);
        pen.setDashOffset(s.dashPhase / s.lineWidth);
    }
    QPainter& p = current();
    // Dashes stay with Qt, whose dasher places them a little differently.
    if (pen.style() == Qt::SolidLine && isTranslucentColour(p, pen.brush()) &&
        fillTranslucentColour(QPainterPathStroker(pen).createStroke(toQt(path)), pen.brush()))
        return;
    // Not in bands: each band would stroke the whole outline again, which
    // costs more than Qt's threads.
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(toQt(path));
    p.restore();
}

void QtCanvas::drawText(const TextLayout& text, Point origin, const Paint& paint, const Rect& bounds)
{
    const auto* q = dynamic_cast<const QtTextLayout*>(&text);
    if (!q)
        return;
    QPainter& p = current();
    p.save();
    p.setPen(QPen(toBrush(paint, bounds), 1));
    q->draw(p, origin);
    p.restore();
}

void QtCanvas::drawImage(const Image& image, const Rect& dest, ImageSampling sampling)
{
    const QImage view(reinterpret_cast<const uchar*>(image.data()), image.pixelWidth(), image.pixelHeight(),
                      image.pixelWidth() * 4, QImage::Format_ARGB32_Premultiplied);
    QPainter& painter = current();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sampling == ImageSampling::smooth && smooth);
    const QRectF target(dest.x, dest.y, dest.width, dest.height);
    inRowBands(painter, paintedDeviceRect(painter, target), Spans::perRow,
               [&] { painter.drawImage(target, view); });
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void QtCanvas::setCompositionMode(CompositionMode m)
{
    QPainter::CompositionMode q = QPainter::CompositionMode_SourceOver;
    switch (m) {
    case CompositionMode::sourceOver:
        break;
    case CompositionMode::sourceAtop:
        q = QPainter::CompositionMode_SourceAtop;
        break;
    case CompositionMode::destinationIn:
        q = QPainter::CompositionMode_DestinationIn;
        break;
    case CompositionMode::copy:
        q = QPainter::CompositionMode_Source;
        break;
    }
    current().setCompositionMode(q);
}

QImage* QtCanvas::acquire(QSize size)
{
    for (auto it = pool_->free.begin(); it != pool_->free.end(); ++it) {
        if ((*it)->size() == size) {
            QImage* img = *it;
            pool_->free.erase(it);
            img->fill(Qt::transparent);
            return img;
        }
    }
    // Keep the pool small: drop a free image of another size before adding one.
    if (pool_->free.size() > 64) {
        QImage* victim = pool_->free.front();
        pool_->free.erase(pool_->free.begin());
        std::erase_if(pool_->images, [victim](const auto& p) { return p.get() == victim; });
    }
    auto img = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    img->setDotsPerMeterX(2835);
    img->setDotsPerMeterY(2835);
    img->fill(Qt::transparent);
    QImage* raw = img.get();
    pool_->images.push_back(std::move(img));
    return raw;
}

void QtCanvas::release(QImage* image)
{
    pool_->free.push_back(image);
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
    l.image = acquire(device.size());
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
// result is soft anyway, and the work falls by k². Buffers are kept between calls.
static void blurAlpha(QImage& img, int radius)
{
    if (radius < 1)
        return;
    const int k = radius >= 24 ? 4 : radius >= 10 ? 2 : 1;
    const int W = img.width(), H = img.height();
    const int w = (W + k - 1) / k, h = (H + k - 1) / k;
    const int r = std::max(1, radius / k);
    thread_local std::vector<int> a, tmp;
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
    release(l.image);
    return shadow != nullptr;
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
    QPainter& outer = *l.outer;
    beginPixelCopy(outer, fx.opacity);
    if (fx.shadow && fx.shadow->color.alpha > 0) {
        // The shadow is the layer's coverage, blurred and tinted, drawn below it.
        const QImage& shadow = pool_->shadows.shadow(*l.image, deviceShadowRadius(*fx.shadow, l.transform),
                                                     toQColor(fx.shadow->color), &blurAlpha);
        if (fx.keepShadowFor)
            pool_->shadows.keep(fx.keepShadowFor, l.deviceRect.translated(surfaceOrigin()), shadow);
        const QPointF off = deviceShadowOffset(*fx.shadow, l.transform);
        // A shadow offset between pixels is sampled smoothly, as before.
        const bool between = !isWholePixels(off);
        const QPointF at(l.deviceRect.x() + off.x(), l.deviceRect.y() + off.y());
        outer.setRenderHint(QPainter::SmoothPixmapTransform, between);
        inRowBands(outer, paintedDeviceRect(outer, QRectF(at, shadow.size())),
                   between ? Spans::perRow : Spans::none, [&] { outer.drawImage(at, shadow); });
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
    release(l.image);
}

} // namespace kit::qt
