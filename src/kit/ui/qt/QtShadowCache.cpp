#include "kit/ui/qt/QtShadowCache.hpp"

#include <QPainter>

#include <algorithm>

namespace kit::qt {
namespace {
// Enough for the panels, sheets and tiles of a few windows.
constexpr std::size_t maximumEntries = 16;
// The blur averages coverage over about its radius, so coverage whose averages
// over blocks of that size agree within a few levels casts the same shadow to
// the eye: a tint, a hover or a glyph inside a panel moves them by a level or
// two, a changed shape by far more.
constexpr int coverageTolerance = 3;

bool castsTheSameShadow(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                        std::uint32_t blockArea)
{
    if (a.size() != b.size())
        return false;
    const std::uint32_t tolerance = coverageTolerance * blockArea;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > tolerance)
            return false;
    return true;
}

int blockSide(int radius)
{
    return std::max(1, radius);
}
} // namespace

void QtShadowCache::readCoverage(const QImage& layer, int radius)
{
    const int side = blockSide(radius);
    const int width = layer.width(), height = layer.height();
    const int columns = (width + side - 1) / side;
    const int rows = (height + side - 1) / side;
    coverage_.assign(std::size_t(columns) * std::size_t(rows), 0);
    const uchar* bits = layer.constBits();
    const qsizetype stride = layer.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bits + stride * y);
        std::uint32_t* out = coverage_.data() + std::size_t(y / side) * std::size_t(columns);
        for (int block = 0, x = 0; block < columns; ++block) {
            std::uint32_t sum = 0;
            for (const int end = std::min(width, x + side); x < end; ++x)
                sum += std::uint32_t(qAlpha(row[x]));
            out[block] += sum;
        }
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
    readCoverage(layer, radius);
    const QRgb rgba = color.rgba();
    Entry& e = slotFor(layer.size(), radius, rgba);
    e.used = clock_;
    if (e.size == layer.size() && e.radius == radius && e.color == rgba &&
        castsTheSameShadow(e.coverage, coverage_, std::uint32_t(blockSide(radius) * blockSide(radius))))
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
