#pragma once

#include <QPainter>

#include <algorithm>

// How the canvas gets its pixels out of Qt's raster engine cheaply: shared by
// its drawing and its layers.
namespace kit::qt {

// Readies `outer` to put a layer back pixel for pixel. Smooth sampling is off:
// an unscaled copy at whole pixels samples alike either way, and with it on
// Qt's raster engine leaves its direct blit for span filling, which it splits
// over worker threads: a hand-off that costs a small repaint more than the copy.
inline void beginPixelCopy(QPainter& outer, double opacity)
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
// or of an image that does not sit on whole pixels makes a few spans, a row
// of a plain rectangle one. Each band is
// clipped to whole device rows, so every pixel is covered and blended once,
// as in one call. Large areas keep Qt's threads.
enum class Spans { none = 0, perRow = 64, fewPerRow = 24 }; // rows a band may take
constexpr int largestBandedArea = 512 * 512;                // device pixels

// The device pixels a fill of `shape` with `painter` can touch.
inline QRect paintedDeviceRect(const QPainter& painter, const QRectF& shape)
{
    QRect device = painter.transform().mapRect(shape).toAlignedRect().adjusted(-1, -1, 1, 1);
    device &= QRect(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    if (painter.hasClipping())
        device &=
            painter.transform().mapRect(painter.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    return device;
}

inline bool blendsOverSourceOver(const QPainter& painter)
{
    return painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Runs `draw`, which paints within `device` (device pixels of `painter`), in
// bands of rows when Qt would otherwise hand it to its threads.
template <class Draw> void inRowBands(QPainter& painter, const QRect& device, Spans spans, Draw&& draw)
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

} // namespace kit::qt
