#include "kit/ui/Graphics.hpp"

#include "kit/ui/ViewHost.hpp"
#include "kit/ui/qt/QtCanvas.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <QFontDatabase>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace kit {
namespace {

// Draws straight into a kit Image through a QImage that shares its pixels.
class ImageSurface final : public RasterSurface {
  public:
    // `shared` is a pool kept by the caller beyond this surface; without one the surface keeps its own.
    ImageSurface(Size size, double scale, qt::QtCanvas::Pool* shared = nullptr)
        : pool_(shared ? shared : &ownPool_),
          image_(std::make_shared<Image>(int(std::lround(size.width * scale)),
                                         int(std::lround(size.height * scale)), scale)),
          view_(reinterpret_cast<uchar*>(image_->data()), image_->pixelWidth(), image_->pixelHeight(),
                image_->pixelWidth() * 4, QImage::Format_ARGB32_Premultiplied),
          scale_(scale)
    {
        view_.setDotsPerMeterX(2835);
        view_.setDotsPerMeterY(2835);
    }
    Canvas& begin(std::optional<Color> clearTo) override
    {
        view_.fill(clearTo ? qt::toQColor(*clearTo) : QColor(Qt::transparent));
        painter_.emplace(&view_);
        painter_->scale(scale_, scale_);
        canvas_.emplace(*painter_, pool_);
        return *canvas_;
    }
    Canvas& beginRegion(const Rect& region, std::optional<Color> clearTo) override
    {
        painter_.emplace(&view_);
        painter_->scale(scale_, scale_);
        const QRectF r(region.x, region.y, region.width, region.height);
        painter_->setClipRect(r);
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        painter_->fillRect(r, clearTo ? qt::toQColor(*clearTo) : QColor(Qt::transparent));
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas_.emplace(*painter_, pool_);
        return *canvas_;
    }
    void end() override
    {
        canvas_.reset();
        painter_.reset();
    }
    const Image& image() const override { return *image_; }
    std::shared_ptr<Image> snapshot() const override { return std::make_shared<Image>(*image_); }
    std::shared_ptr<Image> take()
    {
        end();
        return image_;
    }

  private:
    qt::QtCanvas::Pool ownPool_;
    qt::QtCanvas::Pool* pool_;
    std::shared_ptr<Image> image_;
    QImage view_;
    double scale_;
    std::optional<QPainter> painter_;
    std::optional<qt::QtCanvas> canvas_;
};

} // namespace

namespace Graphics {

std::shared_ptr<TextEngine> textEngine()
{
    qt::ensureGuiApplication();
    static auto engine = std::make_shared<qt::QtTextEngine>();
    return engine;
}

std::unique_ptr<RasterSurface> makeSurface(Size size, double scale)
{
    qt::ensureGuiApplication();
    return std::make_unique<ImageSurface>(size, scale);
}

// One-off pictures are often redrawn many times a second (an animated tray icon): the layers, coverage
// images and kept shapes of one drawing serve the next on the same thread instead of being made anew
// each time. Per thread, because pictures are also drawn on worker queues. The pool lives as long as its
// thread, all day on the main one, so it keeps a megabyte of shapes, not a window's budget: an icon redraws
// a few dozen alike, and its moving parts come back only a whole animation later.
static qt::QtCanvas::Pool& threadPool()
{
    constexpr std::size_t pictureShapeBytes = std::size_t{1} << 20;
    thread_local qt::QtCanvas::Pool pool(pictureShapeBytes);
    return pool;
}

std::shared_ptr<Image> drawImage(Size size, double scale, const std::function<void(Canvas&)>& draw)
{
    qt::ensureGuiApplication();
    ImageSurface s(size, scale, &threadPool());
    draw(s.begin(std::nullopt));
    return s.take();
}

std::shared_ptr<Image> render(ViewHost& host, double scale, std::optional<Color> background)
{
    qt::ensureGuiApplication();
    ImageSurface s(host.size(), scale);
    host.draw(s.begin(background));
    return s.take();
}

std::shared_ptr<Image> renderView(const View& view, Size size, double scale, std::optional<Color> background)
{
    ViewHost host([view] { return view; }, textEngine());
    host.setSize(size);
    return render(host, scale, background);
}

bool writePNG(const Image& image, const std::string& path)
{
    const QImage view(reinterpret_cast<const uchar*>(image.data()), image.pixelWidth(), image.pixelHeight(),
                      image.pixelWidth() * 4, QImage::Format_ARGB32_Premultiplied);
    return view.save(QString::fromStdString(path), "PNG");
}

namespace {
std::string encode(const Image& image, const char* format, int quality)
{
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0)
        return {};
    const QImage view(reinterpret_cast<const uchar*>(image.data()), image.pixelWidth(), image.pixelHeight(),
                      image.pixelWidth() * 4, QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !view.save(&buffer, format, quality))
        return {};
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}
} // namespace

std::string encodePNG(const Image& image)
{
    return encode(image, "PNG", -1);
}

std::string encodeJPEG(const Image& image, int quality)
{
    return encode(image, "JPEG", quality);
}

bool hasFontFamily(const std::string& family)
{
    qt::ensureGuiApplication();
    return QFontDatabase::families().contains(QString::fromStdString(family));
}

} // namespace Graphics
} // namespace kit
