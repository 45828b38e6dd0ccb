#include "kit/ui/qt/QtShadowCache.hpp"
#include "kit/ui/qt/QtPaintRoutes.hpp"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kit::qt {
namespace {
// Enough for the panels, sheets and tiles of a few windows: each view that
// casts a shadow holds an entry of its own.
constexpr std::size_t maximumEntries = 32;
// Views whose shadows are kept for partial repaints: a window's panels, tiles
// and glyphs.
constexpr std::size_t maximumKept = 128;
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

// The alpha of `count` premultiplied pixels, summed four at a time: the
// coverage of every partial repaint inside a shadowed panel is read through
// here, so it is worth the lanes.
std::uint32_t sumAlpha(const QRgb* pixels, int count)
{
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    Lanes sums{};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes four;
        std::memcpy(&four, pixels + i, sizeof four);
        sums += four >> 24;
    }
    std::uint32_t sum = sums[0] + sums[1] + sums[2] + sums[3];
    for (; i < count; ++i)
        sum += std::uint32_t(qAlpha(pixels[i]));
    return sum;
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
        for (int block = 0; block < columns; ++block) {
            const int x = block * side;
            out[block] += sumAlpha(row + x, std::min(width, x + side) - x);
        }
    }
}

QtShadowCache::Entry& QtShadowCache::slotFor(std::uint64_t caster, QSize size, int radius, QRgb color)
{
    // A view's shadow of the same look is replaced: a panel whose content or
    // size changed keeps one entry, not one per state. Another view of the
    // same size keeps its own, or the two would blur again on every paint.
    for (Entry& e : entries_)
        if (e.caster == caster && (caster != 0 || e.size == size) && e.radius == radius && e.color == color)
            return e;
    if (entries_.size() < maximumEntries)
        return entries_.emplace_back();
    return *std::min_element(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
}

const QImage& QtShadowCache::shadow(const QImage& layer, int radius, QColor color, Blur blur,
                                    std::uint64_t caster)
{
    ++clock_;
    readCoverage(layer, radius);
    const QRgb rgba = color.rgba();
    lastRadius_ = radius;
    lastColor_ = rgba;
    Entry& e = slotFor(caster, layer.size(), radius, rgba);
    e.used = clock_;
    if (e.caster == caster && e.size == layer.size() && e.radius == radius && e.color == rgba &&
        castsTheSameShadow(e.coverage, coverage_, std::uint32_t(blockSide(radius) * blockSide(radius))))
        return e.shadow;
    e.caster = caster;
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
    blur(e.shadow, radius, blurBuffers_);
    ++blurs_;
    {
        QPainter tint(&e.shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inRowBands(tint, e.shadow.rect(), Spans::perRow, [&] { tint.fillRect(e.shadow.rect(), color); });
    }
    return e.shadow;
}

void QtShadowCache::keep(std::uint64_t owner, QRect device, const QImage& shadow)
{
    if (kept_.size() >= maximumKept && !kept_.count(owner))
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        }));
    Kept& k = kept_[owner];
    k.device = device;
    k.radius = lastRadius_;
    k.color = lastColor_;
    k.columns = (device.width() + blockSide(lastRadius_) - 1) / blockSide(lastRadius_);
    k.coverage.assign(coverage_.begin(), coverage_.end());
    k.shadow = shadow;
    k.used = ++clock_;
}

QtShadowCache::KeptShadow QtShadowCache::kept(std::uint64_t owner, QRect device, int radius, QColor color,
                                              const QImage& part, QRect partDevice)
{
    auto it = kept_.find(owner);
    if (it == kept_.end())
        return {};
    Kept& k = it->second;
    if (k.device != device || k.radius != radius || k.color != color.rgba() ||
        !partCastsTheSame(k, part, partDevice))
        return {};
    k.used = ++clock_;
    return {&k.shadow, k.device.topLeft()};
}

bool QtShadowCache::partCastsTheSame(const Kept& k, const QImage& part, QRect partDevice) const
{
    const int side = blockSide(k.radius);
    const std::uint32_t tolerance = coverageTolerance * std::uint32_t(side * side);
    // Blocks of the whole layer's grid that lie wholly inside the part.
    const auto firstBlock = [side](int from) { return (from + side - 1) / side; };
    const int left = partDevice.left() - k.device.left(), top = partDevice.top() - k.device.top();
    const int right = std::min(partDevice.right() + 1 - k.device.left(), k.device.width());
    const int bottom = std::min(partDevice.bottom() + 1 - k.device.top(), k.device.height());
    const int rows = int(k.coverage.size()) / std::max(1, k.columns);
    const int firstColumn = firstBlock(std::max(0, left));
    int endColumn = firstColumn;
    while (endColumn < k.columns && std::min(endColumn * side + side, k.device.width()) <= right)
        ++endColumn;
    if (endColumn == firstColumn)
        return true;
    // Row by row, each block row summed at once: the part is read in order.
    thread_local std::vector<std::uint32_t> sums;
    for (int by = firstBlock(std::max(0, top)); by < rows && by * side < bottom; ++by) {
        const int y0 = by * side, y1 = std::min(y0 + side, k.device.height());
        if (y1 > bottom)
            break;
        sums.assign(std::size_t(endColumn - firstColumn), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(part.constScanLine(y - top));
            for (int bx = firstColumn; bx < endColumn; ++bx) {
                const int x0 = bx * side, x1 = std::min(x0 + side, k.device.width());
                sums[std::size_t(bx - firstColumn)] += sumAlpha(row + (x0 - left), x1 - x0);
            }
        }
        const std::uint32_t* before = k.coverage.data() + std::size_t(by) * std::size_t(k.columns);
        for (int bx = firstColumn; bx < endColumn; ++bx) {
            const std::uint32_t now = sums[std::size_t(bx - firstColumn)], was = before[bx];
            if ((now > was ? now - was : was - now) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace kit::qt
