#include "kit/desktop/qt/QtNativeWindowWatch.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QMetaObject>
#include <QWidget>

#include <xcb/xcb.h>

namespace kit::qt {
namespace {

class DestructionWatch final : public QAbstractNativeEventFilter {
  public:
    explicit DestructionWatch(std::function<void(QWidget&)> gone) : gone_(std::move(gone)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const WId destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        // A window the program let go itself has no widget with its number any more by the time this runs.
        QMetaObject::invokeMethod(
            qApp,
            [destroyed, gone = gone_] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (widget->internalWinId() == destroyed)
                        gone(*widget);
            },
            Qt::QueuedConnection);
        return false; // Qt sees the event too
    }

  private:
    std::function<void(QWidget&)> gone_;
};

} // namespace

void watchNativeWindowDestruction(std::function<void(QWidget&)> gone)
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    // Lives as long as the process's application: the filter is never removed.
    static DestructionWatch* const watch = new DestructionWatch(std::move(gone));
    qApp->installNativeEventFilter(watch);
}

} // namespace kit::qt
