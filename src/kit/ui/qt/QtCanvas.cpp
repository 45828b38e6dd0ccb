#include "kit/ui/qt/QtCanvas.hpp"

#include "kit/ui/qt/QtPaintRoutes.hpp"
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

void QtCanvas::Pool::release()
{
    free.clear();
    clear.clear();
    images.clear();
    shadows = QtShadowCache();
    blur = LayerBlurBuffers();
    blurs = QtBlurCache();
    shapes = QtShapeCache(shapes.budget());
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
    const QtShapeCache::Shape drawing{path,  rule,   nullptr,
                                      paint, bounds, QtShapeCache::placementOf(p.transform())};
    if (drawKeptShape(drawing, brush, [&] { return toQt(path, rule); }))
        return;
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

// Paints `shape` (through `toImage`) with `brush` into a transparent
// `image`: its antialiased coverage drawn alone, the paint laid into it
// without antialiasing (whole rows).
static void paintThroughCoverage(QImage& image, const QTransform& toImage, const QPainterPath& shape,
                                 const QBrush& brush)
{
    QPainter coverage(&image);
    coverage.setRenderHint(QPainter::Antialiasing, true);
    coverage.setTransform(toImage);
    // Opaque, so Qt writes it on this thread: no bands.
    coverage.fillPath(shape, Qt::black);
    coverage.resetTransform();
    coverage.setCompositionMode(QPainter::CompositionMode_SourceIn);
    QBrush placed = brush;
    placed.setTransform(brush.transform() * toImage);
    inRowBands(coverage, image.rect(), Spans::perRow, [&] { coverage.fillRect(image.rect(), placed); });
}

// The shape is painted through its coverage and put over the canvas: the
// same pixels as a direct fill but for rounding, at a third of the cost of a
// gradient and a tenth or less of a translucent colour's.
void QtCanvas::fillThroughCoverage(const QPainterPath& shape, const QBrush& brush, const QRect& device)
{
    QPainter& p = current();
    Borrowed coverage = acquire(device.size());
    paintThroughCoverage(*coverage.image, p.transform() * QTransform::fromTranslate(-device.x(), -device.y()),
                         shape, brush);
    beginPixelCopy(p, 1);
    p.drawImage(device.topLeft(), *coverage.image);
    p.restore();
    release(coverage);
}

// Shapes kept as pictures stay small: a glyph, a tile's background.
constexpr int largestKeptShape = 256 * 256; // device pixels

// How far past its path's bounds a drawing may paint (points).
static double reachPastPath(const StrokeStyle* stroke)
{
    if (!stroke)
        return 0;
    const double joins = stroke->lineJoin == LineJoin::miter ? std::max(1.0, stroke->miterLimit) : 1.0;
    return stroke->lineWidth / 2 * std::max(joins, stroke->lineCap == LineCap::square ? 1.5 : 1.0);
}

// Draws `drawing` from its kept picture, or paints and keeps one when it was
// drawn alike before (its `outline` filled with `brush`); false when it is
// drawn the ordinary way: not antialiased, in another blend, too large, or
// new.
bool QtCanvas::drawKeptShape(const QtShapeCache::Shape& drawing, const QBrush& brush,
                             const std::function<QPainterPath()>& outline)
{
    QPainter& p = current();
    const QTransform t = p.transform();
    if (!p.testRenderHint(QPainter::Antialiasing) || !blendsOverSourceOver(p) ||
        t.type() == QTransform::TxProject)
        return false;
    QtShapeCache& cache = pool_->shapes;
    QtShapeCache::Picture picture = cache.find(drawing);
    if (!picture.image) {
        const Rect b = drawing.path.bounds();
        const double reach = reachPastPath(drawing.stroke);
        const QRect roughly =
            t.mapRect(QRectF(b.x - reach, b.y - reach, b.width + 2 * reach, b.height + 2 * reach))
                .toAlignedRect();
        if (roughly.width() * roughly.height() > largestKeptShape || !cache.seenBefore(drawing))
            return false;
        const QPainterPath shape = outline();
        const QRect device = t.mapRect(shape.boundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (device.isEmpty() || device.width() * device.height() > largestKeptShape)
            return false;
        QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        paintThroughCoverage(image, t * QTransform::fromTranslate(-device.x(), -device.y()), shape, brush);
        // The painted image keeps its painter's engine, kilobytes beside a small shape's pixels, for as
        // long as it lives; its copy has none.
        picture = cache.keep(drawing, image.copy(), device.topLeft() - QtShapeCache::wholePixels(t));
        if (!picture.image)
            return false;
    }
    beginPixelCopy(p, 1);
    p.drawImage(QtShapeCache::wholePixels(t) + picture.offset, *picture.image);
    p.restore();
    return true;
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
    const QtShapeCache::Shape drawing{
        path, FillRule::nonZero, &s, paint, bounds, QtShapeCache::placementOf(p.transform())};
    if (pen.style() == Qt::SolidLine && drawKeptShape(drawing, pen.brush(), [&] {
            return QPainterPathStroker(pen).createStroke(toQt(path));
        }))
        return;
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
    // Scaled or placed at a fraction of a pixel, an image's rows blend as up to three spans (two
    // partly covered edge pixels and the run between them).
    inRowBands(painter, paintedDeviceRect(painter, target), Spans::fewPerRow,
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

} // namespace kit::qt
