#include "kit/ui/qt/QtBlurCache.hpp"

#include <algorithm>
#include <cstring>

namespace kit::qt {
namespace {

// Views whose blurs are kept: the blurred views one window shows at a time.
constexpr std::size_t blursKept = 16;

// Copies `rows` rows of `width` pixels from one image's point to another's.
void copyBlurPixels(const QImage& from, QPoint at, QImage& to, QPoint into, int width, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(reinterpret_cast<QRgb*>(to.scanLine(into.y() + y)) + into.x(),
                    reinterpret_cast<const QRgb*>(from.constScanLine(at.y() + y)) + at.x(),
                    std::size_t(width) * sizeof(QRgb));
}

} // namespace

bool QtBlurCache::reuse(std::uint64_t owner, QRect device, double sigma, QImage& layer)
{
    const auto it = kept_.find(owner);
    if (it == kept_.end())
        return false;
    Kept& k = it->second;
    if (!k.complete || k.sigma != sigma || !k.device.contains(device) || layer.size() != device.size())
        return false;
    const QPoint at = device.topLeft() - k.device.topLeft();
    const std::size_t bytes = std::size_t(device.width()) * sizeof(QRgb);
    for (int y = 0; y < device.height(); ++y)
        if (std::memcmp(reinterpret_cast<const QRgb*>(k.source.constScanLine(at.y() + y)) + at.x(),
                        layer.constScanLine(y), bytes) != 0)
            return false;
    copyBlurPixels(k.blurred, at, layer, {0, 0}, device.width(), device.height());
    k.used = ++clock_;
    ++reuses_;
    return true;
}

void QtBlurCache::keepSource(std::uint64_t owner, QRect device, double sigma, const QImage& layer)
{
    if (kept_.size() >= blursKept && !kept_.contains(owner))
        kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        }));
    Kept& k = kept_[owner];
    // The stores only grow, and a layer takes their top-left corner: a steady frame, or one whose layer
    // came out a pixel smaller, allocates nothing.
    if (k.source.width() < device.width() || k.source.height() < device.height()) {
        const QSize size = device.size().expandedTo(k.source.size());
        k.source = QImage(size, QImage::Format_ARGB32_Premultiplied);
        k.blurred = QImage(size, QImage::Format_ARGB32_Premultiplied);
    }
    copyBlurPixels(layer, {0, 0}, k.source, {0, 0}, device.width(), device.height());
    k.device = device;
    k.sigma = sigma;
    k.complete = false;
    k.used = ++clock_;
}

void QtBlurCache::keepBlurred(std::uint64_t owner, const QImage& layer)
{
    const auto it = kept_.find(owner);
    if (it == kept_.end() || it->second.device.size() != layer.size())
        return;
    copyBlurPixels(layer, {0, 0}, it->second.blurred, {0, 0}, layer.width(), layer.height());
    it->second.complete = true;
}

} // namespace kit::qt
