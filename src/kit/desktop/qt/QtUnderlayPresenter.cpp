#include "kit/desktop/qt/QtUnderlayPresenter.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/Texture.hpp"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace kit {
namespace {

struct UnderlayFrames {
    QPointer<QWidget> widget;
    std::shared_ptr<GpuContext> context;
    std::unique_ptr<FramePresenter> presenter;
    QImage image;

    void show(const Texture& frame)
    {
        if (!widget) {
            return;
        }
        const double ratio = widget->devicePixelRatioF();
        const int width = static_cast<int>(std::lround(widget->width() * ratio));
        const int height = static_cast<int>(std::lround(widget->height() * ratio));
        if (width <= 0 || height <= 0) {
            return;
        }
        context->makeCurrent();
        if (!presenter) {
            presenter = std::make_unique<FramePresenter>();
        }
        // The widget holds the last frame; dropping its reference first lets the copy land in place.
        qt::setWorldFrame(*widget, QImage());
        if (image.width() != width || image.height() != height) {
            image = QImage(width, height, QImage::Format_RGBA8888);
        }
        presenter->readBack(frame, std::uint32_t(width), std::uint32_t(height), image.bits(),
                            std::size_t(image.bytesPerLine()));
        image.setDevicePixelRatio(ratio);
        qt::setWorldFrame(*widget, image);
    }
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

std::function<void(const Texture&)> makeQtUnderlayPresenter(Window& window,
                                                            std::shared_ptr<GpuContext> context)
{
    QWidget* widget = qt::widgetShowing(window);
    if (widget == nullptr || !context) {
        return {};
    }
    auto frames = std::make_shared<UnderlayFrames>();
    frames->widget = widget;
    frames->context = std::move(context);
    return [frames](const Texture& frame) { frames->show(frame); };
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
