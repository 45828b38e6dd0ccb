#include "kit/desktop/qt/QtUnderlayPresenter.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtPictureStore.hpp"
#include "kit/desktop/qt/QtResponsiveness.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace kit {
namespace {

// The sea's background colour: what shows before the first picture has faded in.
const QColor backdrop = QColor::fromRgbF(0.031f, 0.061f, 0.087f);
constexpr double ringSeconds = 0.7;
constexpr double captionPixels = 11;

class QtUnderlay final : public UnderlayPresenter {
  public:
    explicit QtUnderlay(QWidget* widget) : widget_(widget)
    {
        qt::setShowsWorld(*widget);
        font_.setPixelSize(int(captionPixels));
        animation_.setInterval(16);
        QObject::connect(&animation_, &QTimer::timeout, [this] { compose(); });
        // A picture is never larger than the window's pixels: memory for that much, ready long before the
        // first picture comes.
        const QSize pixels = devicePixels();
        if (!pixels.isEmpty()) {
            store_ = std::make_unique<qt::QtPictureStore>(std::size_t(pixels.width()) *
                                                          std::size_t(pixels.height()) * 4);
        }
    }

    PixelSize framePixels() const override
    {
        if (!widget_) {
            return {};
        }
        const QSize pixels = devicePixels();
        return pixels.isEmpty() ? PixelSize{}
                                : PixelSize{std::uint32_t(pixels.width()), std::uint32_t(pixels.height())};
    }

    void present(const void* rgba, std::uint32_t width, std::uint32_t height,
                 std::size_t bytesPerRow) override
    {
        if (!widget_ || rgba == nullptr || width == 0 || height == 0) {
            return;
        }
        const QSize pixels = devicePixels();
        if (pixels.isEmpty()) {
            return;
        }
        // The widget holds the last picture; dropping its reference first lets the copy land in place.
        qt::setWorldFrame(*widget_, QImage());
        // A picture of another size than the window's pixels (the world drew fewer of them, or the window
        // was resized since) is kept as it came: the window stretches its middle over the content as it
        // paints. A filtered rescale of the whole picture here held the main thread for tens of milliseconds.
        // Frame after frame of one size lands in the same memory.
        const QSize size{int(width), int(height)};
        if (frame_.size() != size) {
            frame_ = store_ ? store_->image(size, QImage::Format_RGBA8888) : QImage();
            if (frame_.isNull()) {
                frame_ = QImage(size, QImage::Format_RGBA8888);
            }
        }
        const auto* source = static_cast<const uchar*>(rgba);
        const std::size_t row = std::size_t(width) * 4;
        for (int y = 0; y < int(height); ++y) {
            std::memcpy(frame_.scanLine(y), source + std::size_t(y) * bytesPerRow, row);
        }
        frame_.setDevicePixelRatio(widget_->devicePixelRatioF());
        compose();
        qt::noteWorldPresented();
    }

    void showOverlay(const UnderlayOverlay& overlay) override
    {
        if (overlay == overlay_) {
            return;
        }
        overlay_ = overlay;
        compose();
    }

    void acknowledge(Point at) override
    {
        ring_ = QPointF(at.x, at.y);
        ringClock_.start();
        animate();
    }

    void fadeIn(double delay, double duration) override
    {
        fadeDelay_ = delay;
        fadeDuration_ = std::max(duration, 0.001);
        fadeClock_.start();
        animate();
    }

    void describe(const std::string& text) override
    {
        if (widget_) {
            widget_->setAccessibleDescription(QString::fromStdString(text));
        }
    }

    Size measureCaption(const std::string& text) const override
    {
        const QRectF box = QFontMetricsF(font_).boundingRect(QString::fromStdString(text));
        return {std::ceil(box.width()), std::ceil(box.height())};
    }

  private:
    // The picture covers the window's content, which the widget shows below its own strip on top.
    QSize contentPoints() const { return qt::contentArea(*widget_).size(); }
    QSize devicePixels() const
    {
        const double ratio = widget_->devicePixelRatioF();
        const QSize points = contentPoints();
        return {int(std::lround(points.width() * ratio)), int(std::lround(points.height() * ratio))};
    }

    void animate()
    {
        if (!animation_.isActive()) {
            animation_.start();
        }
        compose();
    }

    // How far the first picture has risen, 1 once no fade runs.
    double fadeOpacity() const
    {
        if (!fadeClock_.isValid()) {
            return 1;
        }
        const double t = (double(fadeClock_.elapsed()) / 1000 - fadeDelay_) / fadeDuration_;
        return std::clamp(t, 0.0, 1.0);
    }

    std::optional<double> ringOpacity() const
    {
        if (!ring_) {
            return std::nullopt;
        }
        const double t = double(ringClock_.elapsed()) / 1000 / ringSeconds;
        return t < 1 ? std::optional<double>(0.85 * (1 - t)) : std::nullopt;
    }

    void compose()
    {
        if (!widget_) {
            return;
        }
        const double fade = fadeOpacity();
        if (fade >= 1) {
            fadeClock_.invalidate();
        }
        const std::optional<double> ring = ringOpacity();
        if (!ring) {
            ring_.reset();
        }
        if (fade >= 1 && !ring) {
            animation_.stop();
        }
        qt::setWorldFrame(*widget_, QImage());
        if (overlay_.labels.empty() && !ring) {
            // The common case: the picture as it came. A fade is painted by the window from it: composing
            // a faded full-window copy on every step held the main thread for up to tens of milliseconds.
            qt::setWorldFrame(*widget_, frame_, fade, fade < 1 ? backdrop : QColor());
            return;
        }
        const QSize pixels = devicePixels();
        if (pixels.isEmpty()) {
            return;
        }
        if (shown_.size() != pixels) {
            shown_ = QImage(pixels, QImage::Format_RGBA8888);
        }
        shown_.setDevicePixelRatio(widget_->devicePixelRatioF());
        {
            QPainter painter(&shown_);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRectF(QPointF(0, 0), QSizeF(contentPoints())), backdrop);
            if (!frame_.isNull()) {
                painter.setOpacity(fade);
                if (frame_.size() == pixels) {
                    painter.drawImage(QPointF(0, 0), frame_);
                } else {
                    const QSizeF content(contentPoints());
                    painter.drawImage(QRectF(QPointF(0, 0), content), frame_,
                                      qt::fillingSource(QSizeF(frame_.size()), QSizeF(pixels)));
                }
                painter.setOpacity(1);
            }
            for (const UnderlayOverlay::Label& label : overlay_.labels) {
                paintLabel(painter, label);
            }
            if (ring) {
                QColor colour = QColor::fromRgbF(0.65f, 0.9f, 0.86f);
                colour.setAlphaF(float(*ring));
                painter.setPen(QPen(colour, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(*ring_, 12, 12);
            }
        }
        qt::setWorldFrame(*widget_, shown_);
    }

    void paintLabel(QPainter& painter, const UnderlayOverlay::Label& label) const
    {
        const QRectF frame(label.frame.x, label.frame.y, label.frame.width, label.frame.height);
        const QString text = QString::fromStdString(label.text);
        painter.setFont(font_);
        switch (label.style) {
        case UnderlayOverlay::Style::caption: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0.03f, 0.07f, 0.09f, 0.72f));
            painter.drawRoundedRect(frame, 4, 4);
            painter.setPen(QColor::fromRgbF(0.92f, 0.95f, 0.93f, 0.95f));
            painter.drawText(frame, Qt::AlignCenter, text);
            break;
        }
        case UnderlayOverlay::Style::notice:
            painter.setPen(Qt::white);
            painter.drawText(frame, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text);
            break;
        case UnderlayOverlay::Style::failure:
            painter.setPen(QColor::fromRgbF(0.92f, 0.92f, 0.96f, 0.6f));
            painter.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap, text);
            break;
        }
    }

    QPointer<QWidget> widget_;
    QFont font_;
    std::unique_ptr<qt::QtPictureStore> store_;
    QImage frame_; // the last picture as read back
    QImage shown_; // the picture with what lies over it
    UnderlayOverlay overlay_;
    std::optional<QPointF> ring_;
    QElapsedTimer ringClock_;
    QElapsedTimer fadeClock_;
    double fadeDelay_ = 0;
    double fadeDuration_ = 1;
    QTimer animation_;
};

class UpdateFilter final : public QObject {
  public:
    UpdateFilter(QWindow* window, std::function<void()> onUpdate)
        : window_(window), onUpdate_(std::move(onUpdate))
    {
        window->installEventFilter(this);
    }
    ~UpdateFilter() override
    {
        if (window_) {
            window_->removeEventFilter(this);
        }
    }
    void request()
    {
        if (window_) {
            window_->requestUpdate();
        }
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && onUpdate_) {
            onUpdate_();
        }
        return false; // the widget still paints on the same update
    }

  private:
    QPointer<QWindow> window_;
    std::function<void()> onUpdate_;
};

} // namespace

std::shared_ptr<UnderlayPresenter> makeQtUnderlayPresenter(Window& window)
{
    QWidget* widget = qt::widgetShowing(window);
    if (widget == nullptr) {
        return nullptr;
    }
    return std::make_shared<QtUnderlay>(widget);
}

double qtBackingScale(const Window& window)
{
    const QWidget* widget = qt::widgetShowing(window);
    return widget ? widget->devicePixelRatioF() : 1.0;
}

QtUpdateRequests installQtUpdateRequests(Window& window, std::function<void()> onUpdate)
{
    QWidget* widget = qt::widgetShowing(window);
    if (widget == nullptr || widget->windowHandle() == nullptr) {
        return {};
    }
    auto filter = std::make_shared<UpdateFilter>(widget->windowHandle(), std::move(onUpdate));
    return {[raw = filter.get()] { raw->request(); }, filter};
}

} // namespace kit
