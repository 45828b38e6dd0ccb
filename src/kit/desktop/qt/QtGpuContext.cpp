#include "kit/desktop/qt/QtGpuContext.hpp"

#include "kit/desktop/Window.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/gpu/FramePresenter.hpp"
#include "kit/gpu/GpuError.hpp"

#include <QApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <thread>

namespace kit {
namespace {

// Keeps the GL surface's container the size of the window's content.
class FillParent final : public QObject {
  public:
    FillParent(QWidget* host, QWidget* child) : QObject(child), child_(child)
    {
        host->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            child_->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        return false;
    }

  private:
    QWidget* child_;
};

class QtGpuContext final : public WindowGpuContext {
  public:
    explicit QtGpuContext(QWidget* host)
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(4, 5);
        format.setProfile(QSurfaceFormat::CoreProfile);
        // Frames are drawn into the layer's own targets and copied here, so the window needs colour only.
        format.setDepthBufferSize(0);
        format.setStencilBufferSize(0);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        format.setSwapInterval(1);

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

        surface_ = new QWindow();
        surface_->setSurfaceType(QSurface::OpenGLSurface);
        surface_->setFormat(made);
        container_ = QWidget::createWindowContainer(surface_, host);
        container_->setGeometry(host->rect());
        new FillParent(host, container_);
        container_->show();
        surface_->create();
        if (!surface_->handle()) {
            delete container_.data();
            throw GpuError("The window's GL surface could not be made");
        }
    }

    ~QtGpuContext() override
    {
        presenter_.reset();
        if (context_ && QOpenGLContext::currentContext() == context_.get()) {
            context_->doneCurrent();
        }
        context_.reset();
        delete container_.data(); // owns the surface; gone already when the window was closed
    }

    void makeCurrent() override
    {
        if (!surface_ || !context_->makeCurrent(surface_)) {
            throw GpuError("The window's GPU context could not be made current");
        }
        owner_ = std::this_thread::get_id();
    }

    std::thread::id owner() const override { return owner_; }

    std::uint32_t drawableWidth() const override { return pixels(surface_ ? surface_->width() : 0); }
    std::uint32_t drawableHeight() const override { return pixels(surface_ ? surface_->height() : 0); }

    void present(const Texture& frame) override
    {
        makeCurrent();
        if (!presenter_) {
            presenter_ = std::make_unique<FramePresenter>();
        }
        presenter_->present(frame, context_->defaultFramebufferObject(), drawableWidth(), drawableHeight());
        context_->swapBuffers(surface_);
    }

  private:
    std::uint32_t pixels(int points) const
    {
        const double ratio = surface_ ? surface_->devicePixelRatio() : 1.0;
        return points > 0 ? static_cast<std::uint32_t>(std::lround(points * ratio)) : 0;
    }

    std::unique_ptr<QOpenGLContext> context_;
    QPointer<QWindow> surface_;
    QPointer<QWidget> container_;
    std::unique_ptr<FramePresenter> presenter_;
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
