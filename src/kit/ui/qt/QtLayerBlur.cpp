#include "kit/ui/qt/QtLayerBlur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kit::qt {
namespace {

constexpr int channels = 4; // alpha, red, green, blue
constexpr int one = 256;    // a level in the planes' fixed point

// The widths of three boxes in a row whose spread comes closest to a Gaussian of `sigma`: odd widths
// that differ by two at most, the narrower first.
std::array<int, 3> boxWidths(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const double narrower =
        (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int count = std::clamp(int(std::lround(narrower)), 0, n);
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[std::size_t(i)] = i < count ? lower : lower + 2;
    return widths;
}

// Dividing a box's sum by its width, rounded to the nearest, as a multiplication: the sums of levels that
// boxes of up to a few hundred blocks make are exact in a float, and the product is off by far less than a
// level's 1/256.
struct Average {
    explicit Average(int width) : inverse(1.0f / float(width)) {}
    std::int32_t operator()(std::int32_t sum) const { return std::int32_t(float(sum) * inverse + 0.5f); }
    float inverse;
};

// One box blur along each row of a w × h grid, from `src` into `dst`.
void boxRows(const std::int32_t* src, std::int32_t* dst, int w, int h, int width)
{
    const int r = width / 2;
    const Average average(width);
    for (int y = 0; y < h; ++y) {
        const std::int32_t* in = src + std::ptrdiff_t(y) * w * channels;
        std::int32_t* out = dst + std::ptrdiff_t(y) * w * channels;
        std::int32_t sum[channels] = {};
        for (int i = 0; i <= std::min(r, w - 1); ++i)
            for (int c = 0; c < channels; ++c)
                sum[c] += in[i * channels + c];
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c)
                out[x * channels + c] = average(sum[c]);
            if (const int add = x + r + 1; add < w)
                for (int c = 0; c < channels; ++c)
                    sum[c] += in[add * channels + c];
            if (const int sub = x - r; sub >= 0)
                for (int c = 0; c < channels; ++c)
                    sum[c] -= in[sub * channels + c];
        }
    }
}

// One box blur down each column, a whole row of running sums at a time so memory is read in order.
void boxColumns(const std::int32_t* src, std::int32_t* dst, int w, int h, int width,
                std::vector<std::int32_t>& sums)
{
    const int r = width / 2;
    const Average average(width);
    const std::ptrdiff_t n = std::ptrdiff_t(w) * channels;
    sums.assign(std::size_t(n), 0);
    std::int32_t* total = sums.data();
    const auto addRow = [&](int y) {
        const std::int32_t* row = src + y * n;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            total[i] += row[i];
    };
    const auto subtractRow = [&](int y) {
        const std::int32_t* row = src + y * n;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            total[i] -= row[i];
    };
    for (int i = 0; i <= std::min(r, h - 1); ++i)
        addRow(i);
    for (int y = 0; y < h; ++y) {
        std::int32_t* out = dst + y * n;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            out[i] = average(total[i]);
        if (const int add = y + r + 1; add < h)
            addRow(add);
        if (const int sub = y - r; sub >= 0)
            subtractRow(sub);
    }
}

// A premultiplied pixel from fixed-point channels, rounded; no colour brighter than its alpha.
QRgb pixelOf(const std::int64_t* v)
{
    const auto level = [](std::int64_t x) {
        return int(std::clamp<std::int64_t>((x + one / 2) / one, 0, 255));
    };
    const int a = level(v[0]);
    return qRgba(std::min(level(v[1]), a), std::min(level(v[2]), a), std::min(level(v[3]), a), a);
}

// Where each pixel of a side `full` long, the grid starting `before` pixels ahead of it, falls between
// the grid's `blocks`: the block before it and the weight (in 1/256) of the one after.
void spreadPlaces(int full, int before, int blocks, int k, std::vector<int>& start,
                  std::vector<std::int32_t>& weight)
{
    start.resize(std::size_t(full));
    weight.resize(std::size_t(full));
    for (int i = 0; i < full; ++i) {
        const double f = std::clamp((i + before + 0.5) / k - 0.5, 0.0, double(blocks - 1));
        const int i0 = std::min(int(f), blocks - 1);
        start[std::size_t(i)] = i0;
        weight[std::size_t(i)] = std::int32_t(std::lround((f - i0) * one));
    }
}

} // namespace

void blurLayer(QImage& image, QPoint origin, double sigma, LayerBlurBuffers& b)
{
    const int W = image.width(), H = image.height();
    if (!(sigma >= 0.5) || W <= 0 || H <= 0 || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int k = sigma >= 16 ? 4 : sigma >= 6 ? 2 : 1;
    // How far the first block starts before the image.
    const int px = ((origin.x() % k) + k) % k, py = ((origin.y() % k) + k) % k;
    const int w = (W + px + k - 1) / k, h = (H + py + k - 1) / k;
    // Averaging into blocks and spreading them back blur by about k² / 4 themselves.
    const double own = k > 1 ? k * k / 4.0 : 0;
    const double gridSigma = std::sqrt(std::max(sigma * sigma - own, 0.25)) / k;
    const std::size_t count = std::size_t(w) * std::size_t(h) * channels;
    // The buffers only ever grow: growing again after a smaller blur would clear them for nothing.
    if (b.planes.size() < count) {
        b.planes.resize(count);
        b.scratch.resize(count);
    }

    // Each row of blocks is cleared just before the pixel rows it gathers, while it is in the cache.
    const int unit = one / (k * k);
    const int shift = k == 4 ? 2 : k == 2 ? 1 : 0;
    const std::ptrdiff_t blockRow = std::ptrdiff_t(w) * channels;
    for (int y = 0; y < H; ++y) {
        std::int32_t* blocks = b.planes.data() + std::ptrdiff_t((y + py) >> shift) * blockRow;
        if (y == 0 || ((y + py) & (k - 1)) == 0)
            std::fill(blocks, blocks + blockRow, 0);
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const QRgb p = row[x];
            if (p == 0)
                continue;
            std::int32_t* d = blocks + ((x + px) >> shift) * channels;
            d[0] += qAlpha(p) * unit;
            d[1] += qRed(p) * unit;
            d[2] += qGreen(p) * unit;
            d[3] += qBlue(p) * unit;
        }
    }
    for (const int width : boxWidths(gridSigma)) {
        if (width <= 1)
            continue;
        boxRows(b.planes.data(), b.scratch.data(), w, h, width);
        boxColumns(b.scratch.data(), b.planes.data(), w, h, width, b.sums);
    }

    const std::int32_t* a = b.planes.data();
    if (k == 1) {
        for (int y = 0; y < H; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const std::int32_t* src = a + std::ptrdiff_t(y) * w * channels;
            for (int x = 0; x < W; ++x) {
                const std::int64_t v[channels] = {src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]};
                row[x] = pixelOf(v);
            }
        }
        return;
    }
    spreadPlaces(W, px, w, k, b.columnStart, b.columnWeight);
    // A row of blocks mixed between the two block rows around a pixel row, then each pixel between the two
    // blocks around it: every value stays within 32 bits.
    std::int32_t* mixed = b.scratch.data();
    for (int y = 0; y < H; ++y) {
        const double fy = std::clamp((y + py + 0.5) / k - 0.5, 0.0, double(h - 1));
        const int y0 = std::min(int(fy), h - 1), y1 = std::min(y0 + 1, h - 1);
        const std::int32_t ty = std::int32_t(std::lround((fy - y0) * one));
        const std::int32_t* top = a + std::ptrdiff_t(y0) * w * channels;
        const std::int32_t* bottom = a + std::ptrdiff_t(y1) * w * channels;
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(w) * channels; ++i)
            mixed[i] = (top[i] * (one - ty) + bottom[i] * ty) / one;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int x0 = b.columnStart[std::size_t(x)], x1 = std::min(x0 + 1, w - 1);
            const std::int32_t tx = b.columnWeight[std::size_t(x)];
            const std::int32_t* left = mixed + x0 * channels;
            const std::int32_t* right = mixed + x1 * channels;
            const std::int64_t v[channels] = {
                (left[0] * (one - tx) + right[0] * tx) / one, (left[1] * (one - tx) + right[1] * tx) / one,
                (left[2] * (one - tx) + right[2] * tx) / one, (left[3] * (one - tx) + right[3] * tx) / one};
            row[x] = pixelOf(v);
        }
    }
}

} // namespace kit::qt
