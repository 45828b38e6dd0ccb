#include "kit/desktop/qt/QtBackingStoreReady.hpp"
#include "kit/desktop/qt/QtPagesIn.hpp"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <mutex>

namespace kit::qt {
namespace {

// A batch the main thread may have to wait for when it stops the worker: a fraction of a millisecond.
constexpr std::size_t batchBytes = std::size_t(64) * 4096;

// What a window is sent on its way to the screen before anything paints, and what leaves its store alone
// after: these let the worker go on. Anything else (an exposure, an update, a resize, a close, a deletion, a
// change of screen) may replace or free the store, so it stops the worker first.
bool leavesTheStoreAlone(QEvent::Type type, bool toTheWidget)
{
    // The widget hears of its new size after its native window has (which stops the worker); its own
    // resize, sent as it first shows, only tells it the size it was given.
    if (toTheWidget && type == QEvent::Resize)
        return true;
    switch (type) {
    case QEvent::Show:
    case QEvent::ShowToParent:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Move:
    case QEvent::WinIdChange:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::ToolTipChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethodQuery:
    case QEvent::UpdateLater:
    case QEvent::CursorChange:
        return true;
    default:
        return false;
    }
}

} // namespace

struct QtBackingStoreReady::Worker {
    std::mutex batch;
    bool stopped = false;
};

// Watches the window and its native window while the worker runs, and stops the worker before either is
// sent what may let the store go. It only stops the worker from there: its owner deletes it.
class QtBackingStoreReady::Watch final : public QObject {
  public:
    Watch(std::shared_ptr<Worker> worker, QWidget& window) : worker_(std::move(worker)), window_(&window)
    {
        window.installEventFilter(this);
        handle_ = window.windowHandle();
        if (handle_)
            handle_->installEventFilter(this);
    }
    ~Watch() override { forget(); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void stopWorker()
    {
        {
            const std::lock_guard held(worker_->batch);
            worker_->stopped = true;
        }
        forget();
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!leavesTheStoreAlone(event->type(), receiver == window_.data()))
            stopWorker();
        return false;
    }

  private:
    void forget()
    {
        if (window_)
            window_->removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
        window_.clear();
        handle_.clear();
    }

    std::shared_ptr<Worker> worker_;
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
};

QtBackingStoreReady::QtBackingStoreReady() = default;

QtBackingStoreReady::~QtBackingStoreReady()
{
    stop();
    wait();
}

void QtBackingStoreReady::prepare(QWidget& window)
{
    if (!window.isWindow() || window.size().isEmpty())
        return;
    // A store resized below is let go: the worker must be done with it first.
    stop();
    window.winId();
    QBackingStore* store = window.backingStore();
    if (store == nullptr)
        return;
    if (store->size() != window.size())
        store->resize(window.size());
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (image == nullptr || image->isNull())
        return;
    wait();
    const uchar* begin = image->constBits();
    const auto bytes = std::size_t(image->sizeInBytes());
    auto worker = std::make_shared<Worker>();
    watch_ = std::make_unique<Watch>(worker, window);
    // The main thread may paint meanwhile, so nothing is written. Where the system cannot, the paint faults
    // the pages in as before.
    faulting_ = std::async(std::launch::async, [worker, begin, bytes] {
        for (std::size_t at = 0; at < bytes; at += batchBytes) {
            const std::lock_guard held(worker->batch);
            if (worker->stopped || !bringPagesIn(begin + at, std::min(batchBytes, bytes - at)))
                return;
        }
    });
}

void QtBackingStoreReady::stop()
{
    if (watch_)
        watch_->stopWorker();
    watch_.reset();
}

void QtBackingStoreReady::wait()
{
    if (faulting_.valid())
        faulting_.wait();
}

} // namespace kit::qt
