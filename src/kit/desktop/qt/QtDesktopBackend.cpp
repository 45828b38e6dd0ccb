#include "kit/desktop/qt/QtDesktop.hpp"
#include "kit/desktop/qt/QtStatusItemPeer.hpp"

#include "kit/desktop/qt/QtAccessibleView.hpp"
#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtFilePanels.hpp"
#include "kit/desktop/qt/QtKitWidget.hpp"
#include "kit/desktop/qt/QtNativeWindowWatch.hpp"
#include "kit/desktop/qt/QtResponsiveness.hpp"
#include "kit/desktop/qt/QtWindowWidget.hpp"
#include "kit/desktop/xcb/XcbWindowStates.hpp"
#include "kit/ui/Graphics.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QImage>
#include <QPixmap>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>

namespace kit {
namespace {

// On X11 the states ride on the unmapped window's _NET_WM_STATE, which Qt keeps when it maps it.
void askForStates(QWidget& widget, WindowStates states)
{
    if (!states.any())
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    requestWindowStates(x11->connection(), static_cast<std::uint32_t>(widget.winId()), states);
}

class QtPeer final : public WindowPeer {
  public:
    QtPeer(Window& w, QWidget* parent) : widget_(new qt::QtKitWidget(w, parent)) {}
    // A parent widget deletes its children with it; the pointer then reads null.
    // Deleted later, not here: a window may be closed from one of its own widget's event handlers.
    ~QtPeer() override
    {
        if (qt::QtKitWidget* widget = widget_.data()) {
            widget->detach();
            widget->hide();
            widget->deleteLater();
        }
    }
    void frameChanged(const Rect& f) override
    {
        if (widget_)
            widget_->applyFrame(f);
    }
    void titleChanged(const std::string& t) override
    {
        if (widget_)
            widget_->setWindowTitle(QString::fromStdString(t));
    }
    void visibilityChanged(bool visible) override
    {
        if (!widget_)
            return;
        // The window manager forgets a window's states when it is withdrawn: ask again at each show.
        if (visible && !widget_->isVisible()) {
            askForStates(*widget_, widget_->states());
            store_.prepare(*widget_);
        }
        widget_->setVisible(visible);
    }
    void orderFront() override
    {
        if (!widget_)
            return;
        // An iconified window still counts as visible to Qt: only clearing the state maps it again.
        if (widget_->isMinimized())
            widget_->setWindowState((widget_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        widget_->show();
        widget_->raise();
        // Asked of the desktop even when Qt still counts the window as active (its focus came back
        // from a closed pop-up while the desktop gave it to another program).
        if (QWindow* handle = widget_->windowHandle())
            handle->requestActivate();
    }
    void setNeedsDisplay() override
    {
        if (widget_)
            widget_->update();
    }
    // The content area as the widget paints it (the world frame beneath the views), rendered afresh into
    // an image, so a covered or off-screen window still gives its picture.
    std::shared_ptr<Image> snapshot() override
    {
        if (!widget_)
            return nullptr;
        const QRect content = qt::contentArea(*widget_);
        if (content.isEmpty())
            return nullptr;
        widget_->showViews();
        const QImage grabbed =
            widget_->grab(content).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (grabbed.isNull())
            return nullptr;
        auto image = std::make_shared<Image>(grabbed.width(), grabbed.height(), grabbed.devicePixelRatio());
        for (int y = 0; y < grabbed.height(); ++y)
            std::memcpy(image->data() + std::size_t(y) * std::size_t(grabbed.width()),
                        grabbed.constScanLine(y), std::size_t(grabbed.width()) * 4);
        return image;
    }
    void releaseDrawingCaches() override
    {
        if (widget_)
            widget_->releaseDrawingCaches();
    }
    QWidget* widget() const { return widget_.data(); }

  private:
    QPointer<qt::QtKitWidget> widget_;
    qt::QtBackingStoreReady store_;
};

// A popover is drawn by the window whose views present it (over its content,
// taking its input there); its registry entry needs no widget of its own.
class PresentedPeer final : public WindowPeer {
  public:
    void frameChanged(const Rect&) override {}
    void titleChanged(const std::string&) override {}
    void visibilityChanged(bool) override {}
    void setNeedsDisplay() override {}
};

class QtDesktopBackend final : public DesktopBackend {
  public:
    // One widget application per process: a backend made after another one
    // (tests, the acceptance mode) runs on the application that is there.
    QtDesktopBackend(int& argc, char** argv)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            app_ = std::make_unique<QApplication>(argc, argv);
        qt::installAccessibleInterfaces();
        followScreens();
        qt::watchNativeWindowDestruction([](QWidget& widget) {
            if (auto* shown = dynamic_cast<qt::QtKitWidget*>(&widget))
                shown->nativeWindowGone();
        });
    }
    // A pending timer's action may hold the last reference to something whose own destructor cancels a
    // timer: the timers are destroyed outside the map, so that cancel finds an empty map.
    ~QtDesktopBackend() override
    {
        auto pending = std::move(timers_);
        timers_.clear();
        pending.clear();
    }
    void setQuitsWhenLastWindowCloses(bool quits) override { QApplication::setQuitOnLastWindowClosed(quits); }
    int run() override { return QApplication::exec(); }
    void quit(int code) override { QApplication::exit(code); }
    TimerId scheduleTimer(double interval, bool repeats, std::function<void()> fire) override
    {
        const TimerId id = next_++;
        auto timer = std::make_unique<QTimer>();
        // A repeating beat of half a second or more may come within 5 % of its interval: Qt then lines such
        // beats up on the same instants, so a program with nothing to show wakes once for all of them. A
        // one-shot timer is a deadline and stays exact.
        timer->setTimerType(repeats && interval >= 0.5 ? Qt::CoarseTimer : Qt::PreciseTimer);
        timer->setInterval(int(std::lround(std::max(0.0, interval) * 1000)));
        timer->setSingleShot(!repeats);
        QObject::connect(timer.get(), &QTimer::timeout, [this, id, repeats, fire = std::move(fire)] {
            // Copied: `fire` may cancel its own timer, which must outlive this call.
            const auto call = fire;
            const TimerId self = id;
            const bool once = !repeats;
            call();
            if (once)
                cancelTimer(self);
        });
        timer->start();
        timers_.emplace(id, std::move(timer));
        return id;
    }
    // A timer may be cancelled from its own timeout; it is deleted once control
    // is back in the event loop.
    void cancelTimer(TimerId id) override
    {
        auto it = timers_.find(id);
        if (it == timers_.end())
            return;
        QTimer* timer = it->second.release();
        timers_.erase(it);
        timer->stop();
        timer->deleteLater();
    }
    double uptime() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    std::vector<Rect> screenFrames() const override { return screenAreas(&QScreen::geometry); }
    std::vector<Rect> screens() const override { return screenAreas(&QScreen::availableGeometry); }
    std::unique_ptr<WindowPeer> makePeer(Window& window) override
    {
        if (window.kind() == WindowKind::popover)
            return std::make_unique<PresentedPeer>();
        QWidget* parent = nullptr;
        if (window.parentNumber())
            if (auto it = widgets_.find(*window.parentNumber()); it != widgets_.end())
                parent = it->second.data();
        auto peer = std::make_unique<QtPeer>(window, parent);
        // Forget windows whose widgets are gone, then remember this one.
        std::erase_if(widgets_, [](const auto& kv) { return kv.second.isNull(); });
        widgets_[window.number()] = peer->widget();
        return peer;
    }
    std::shared_ptr<TextEngine> textEngine() override { return Graphics::textEngine(); }
    FilePanels& filePanels() override { return panels_; }
    std::unique_ptr<StatusItemPeer> makeStatusItemPeer(StatusItem& item) override
    {
        return makeQtStatusItemPeer(item);
    }

  private:
    static std::vector<Rect> screenAreas(QRect (QScreen::*area)() const)
    {
        std::vector<Rect> out;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = (s->*area)();
            out.push_back({double(g.x()), double(g.y()), double(g.width()), double(g.height())});
        }
        return out;
    }
    // Announced from the event loop, once the screen list is up to date.
    void announceScreensLater()
    {
        QMetaObject::invokeMethod(
            &screenWatch_, [this] { screensChanged(); }, Qt::QueuedConnection);
    }
    void followScreen(QScreen* screen)
    {
        const auto announce = [this] { announceScreensLater(); };
        QObject::connect(screen, &QScreen::geometryChanged, &screenWatch_, announce);
        QObject::connect(screen, &QScreen::availableGeometryChanged, &screenWatch_, announce);
    }
    void followScreens()
    {
        for (QScreen* screen : QGuiApplication::screens())
            followScreen(screen);
        QObject::connect(qApp, &QGuiApplication::screenAdded, &screenWatch_, [this](QScreen* screen) {
            followScreen(screen);
            announceScreensLater();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, &screenWatch_,
                         [this] { announceScreensLater(); });
    }

    std::unique_ptr<QApplication> app_;
    // Owns the screen connections, so none outlives this backend (another may run on the same application).
    QObject screenWatch_;
    QtFilePanels panels_;
    TimerId next_ = 1;
    std::map<TimerId, std::unique_ptr<QTimer>> timers_;
    std::map<int, QPointer<QWidget>> widgets_;
};

} // namespace

void startQtWidgetApplication()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    static int argc = 1;
    static char name[] = "sorelle";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: Qt objects made later may outlive any owner.
    new QApplication(argc, argv);
}

std::unique_ptr<DesktopBackend> makeQtDesktopBackend(int& argc, char** argv)
{
    return std::make_unique<QtDesktopBackend>(argc, argv);
}

} // namespace kit
