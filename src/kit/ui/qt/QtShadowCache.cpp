#include "kit/ui/qt/QtShadowCache.hpp"

#include <QPainter>

#include <algorithm>

namespace kit::qt {
namespace {
// Enough for the panels, sheets and tiles of a few windows.
constexpr std::size_t maximumEntries = 16;
} // namespace

void QtShadowCache::readCoverage(const QImage& layer)
{
    const int w = layer.width();
    coverage_.resize(std::size_t(w) * std::size_t(layer.height()));
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        std::uint8_t* out = coverage_.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = std::uint8_t(qAlpha(row[x]));
    }
}

QtShadowCache::Entry& QtShadowCache::slotFor(QSize size, int radius, QRgb color)
{
    // A shadow of the same size and look is replaced: a panel whose content
    // changed keeps one entry, not one per state.
    for (Entry& e : entries_)
        if (e.size == size && e.radius == radius && e.color == color)
            return e;
    if (entries_.size() < maximumEntries)
        return entries_.emplace_back();
    return *std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
}

const QImage& QtShadowCache::shadow(const QImage& layer, int radius, QColor color, Blur blur)
{
    ++clock_;
    readCoverage(layer);
    const QRgb rgba = color.rgba();
    Entry& e = slotFor(layer.size(), radius, rgba);
    e.used = clock_;
    if (e.size == layer.size() && e.radius == radius && e.color == rgba && e.coverage == coverage_)
        return e.shadow;
    e.size = layer.size();
    e.radius = radius;
    e.color = rgba;
    e.coverage.assign(coverage_.begin(), coverage_.end());
    if (e.shadow.size() != layer.size() || e.shadow.format() != layer.format())
        e.shadow = QImage(layer.size(), layer.format());
    {
        QPainter copy(&e.shadow);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(0, 0, layer);
    }
    blur(e.shadow, radius);
    {
        QPainter tint(&e.shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(e.shadow.rect(), color);
    }
    return e.shadow;
}

} // namespace kit::qt
