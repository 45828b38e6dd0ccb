#include "kit/desktop/qt/QtGpuContext.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWidget>

#include <cmath>
#include <thread>

namespace kit {
namespace {

// A window's GPU context that draws into no surface of its own: the world renders into the layer's textures
// and `present` hands the finished frame to the window's widget, which paints it beneath the software-drawn
// interface. A native GL child surface would cover the whole interface, so there is none.
class QtGpuContext final : public WindowGpuContext {
  public:
    explicit QtGpuContext(QWidget* host) : host_(host)
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(4, 5);
        format.setProfile(QSurfaceFormat::CoreProfile);
        // Frames are drawn into the layer's own targets, so the surface needs colour only.
        format.setDepthBufferSize(0);
        format.setStencilBufferSize(0);

        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(format);
        if (!context_->create()) {
            throw GpuError("The platform made no OpenGL context for the window");
        }
        const QSurfaceFormat made = context_->format();
        if (made.renderableType() != QSurfaceFormat::OpenGL || made.version() < qMakePair(4, 5) ||
            made.profile() != QSurfaceFormat::CoreProfile) {
            throw GpuError("The window's OpenGL context is not 4.5 core");
        }
        surface_ = std::make_unique<QOffscreenSurface>();
        surface_->setFormat(made);
        surface_->create();
        if (!surface_->isValid() || !context_->makeCurrent(surface_.get())) {
            throw GpuError("The window's GPU context has no surface to be current on");
        }
        context_->doneCurrent();
    }

    ~QtGpuContext() override
    {
        if (context_ && context_->makeCurrent(surface_.get())) {
            presenter_.reset();
            context_->doneCurrent();
        }
        presenter_.release(); // its GL names went with a context that could not be made current
        if (host_) {
            qt::setWorldFrame(*host_, QImage());
        }
    }

    void makeCurrent() override
    {
        if (!context_->makeCurrent(surface_.get())) {
            throw GpuError("The window's GPU context could not be made current");
        }
        owner_ = std::this_thread::get_id();
    }

    std::thread::id owner() const override { return owner_; }

    // The window's content: the widget may keep a strip of its own on top (its menu bar).
    std::uint32_t drawableWidth() const override
    {
        return pixels(host_ ? qt::contentArea(*host_).width() : 0);
    }
    std::uint32_t drawableHeight() const override
    {
        return pixels(host_ ? qt::contentArea(*host_).height() : 0);
    }

    void present(const Texture& frame) override
    {
        makeCurrent();
        if (!presenter_) {
            presenter_ = std::make_unique<FramePresenter>();
        }
        const std::uint32_t width = drawableWidth();
        const std::uint32_t height = drawableHeight();
        if (!host_ || width == 0 || height == 0) {
            return; // the window is gone or has no area: nothing to show
        }
        // The widget holds the last frame; dropping its reference first lets the copy land in place.
        qt::setWorldFrame(*host_, QImage());
        if (world_.width() != int(width) || world_.height() != int(height)) {
            world_ = QImage(int(width), int(height), QImage::Format_RGBA8888);
        }
        presenter_->readBack(frame, width, height, world_.bits(), std::size_t(world_.bytesPerLine()));
        world_.setDevicePixelRatio(host_->devicePixelRatioF());
        qt::setWorldFrame(*host_, world_);
    }

  private:
    std::uint32_t pixels(int points) const
    {
        const double ratio = host_ ? host_->devicePixelRatioF() : 1.0;
        return points > 0 ? static_cast<std::uint32_t>(std::lround(points * ratio)) : 0;
    }

    QPointer<QWidget> host_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<FramePresenter> presenter_;
    QImage world_;
    std::thread::id owner_;
};

} // namespace

std::shared_ptr<WindowGpuContext> makeQtGpuContext(Window& window)
{
    QWidget* host = qt::widgetShowing(window);
    if (host == nullptr) {
        throw GpuError("The window is not shown by the Qt backend");
    }
    return std::make_shared<QtGpuContext>(host);
}

} // namespace kit
