/*
 * Reads the size and the pixels of JPEG and PNG bytes through Qt's image readers. Each call builds
 * its own reader over the caller's bytes and lets the content decide the format. Decoding then
 * runs in one line: pick the kept size, read, paint over white, copy out as packed rows. No state
 * is kept between calls.
 */
#include "kit/image/ImageDecoder.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

namespace {

QByteArray wrap(std::span<const std::uint8_t> bytes)
{
    // Shares the caller's memory without a copy, so the span must outlive the array and the buffer
    // and reader built on it.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<qsizetype>(bytes.size()));
}

// Only JPEG and PNG are taken, whatever else Qt's plug-ins could read.
bool isJpegOrPng(const QByteArray& format)
{
    // Data the reader doesn't recognise gives an empty format, which matches none of these.
    return format == "jpeg" || format == "jpg" || format == "png";
}

class QtImageDecoder final : public ImageDecoder {
  public:
    std::optional<Size> inspect(std::span<const std::uint8_t> bytes) const override
    {
        QByteArray data = wrap(bytes);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        if (!isJpegOrPng(reader.format()) || reader.imageCount() == 0) {
            return std::nullopt;
        }
        const QSize size = reader.size();
        // A size the reader can't tell comes back as -1 by -1 and is refused here too.
        if (size.width() < 1 || size.height() < 1) {
            return std::nullopt;
        }
        return Size{size.width(), size.height()};
    }

    std::optional<Pixels> decodeOverWhite(std::span<const std::uint8_t> bytes, int maxSide) const override
    {
        QByteArray data = wrap(bytes);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        // With orientation tags applied, a quarter-turned photo would come back with its sides
        // swapped against `target`.
        reader.setAutoTransform(false);
        const QSize full = reader.size();
        if (!isJpegOrPng(reader.format()) || full.width() < 1 || full.height() < 1 || maxSide < 1) {
            return std::nullopt;
        }
        // The reader decodes straight to the kept size: a full-size decode of a large image (8,192 pixels a
        // side is 256 MiB) would pass Qt's allocation limit and fail, and would hold that memory for nothing.
        const QSize target = scaledSize(full, maxSide);
        if (target != full) {
            reader.setScaledSize(target);
        }
        QImage image = reader.read();
        if (image.isNull()) {
            return std::nullopt;
        }
        // Catches a reader that returned another size than asked. Keeping the aspect may land a
        // pixel off `target`, so the canvas takes its size from the image.
        if (target != image.size()) {
            image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        QImage canvas(image.size(), QImage::Format_RGBX8888);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(0, 0, image);
        }
        Pixels pixels;
        pixels.width = canvas.width();
        pixels.height = canvas.height();
        pixels.rgba.resize(std::size_t(pixels.width) * std::size_t(pixels.height) * 4);
        for (int row = 0; row < pixels.height; ++row) {
            std::memcpy(pixels.rgba.data() + std::size_t(row) * pixels.width * 4, canvas.constScanLine(row),
                        std::size_t(pixels.width) * 4);
        }
        // Index 3 is the first pixel's fourth byte, which the canvas format leaves unused.
        for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) {
            pixels.rgba[i] = 255;
        }
        return pixels;
    }

  private:
    static QSize scaledSize(QSize full, int maxSide)
    {
        const int longer = std::max(full.width(), full.height());
        if (longer <= maxSide) {
            return full;
        }
        // For 4000 by 3000 and a `maxSide` of 1024 the factor is 0.256, giving 1024 by 768. A 5000
        // by 2 strip at 1000 would round to a height of 0, hence the floor of 1.
        const double factor = double(maxSide) / longer;
        return {std::max(1, int(std::lround(full.width() * factor))),
                std::max(1, int(std::lround(full.height() * factor)))};
    }
};

} // namespace

const ImageDecoder& ImageDecoder::platform()
{
    // Built on the first call, which C++ makes thread-safe.
    static const QtImageDecoder decoder;
    return decoder;
}

} // namespace kit
