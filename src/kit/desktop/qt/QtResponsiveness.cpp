#include "kit/desktop/qt/QtResponsiveness.hpp"

#include "kit/desktop/ResponsivenessProbe.hpp"
#include "kit/foundation/Log.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <string>

namespace kit::qt {
namespace {

const Log& probeLog()
{
    static const Log log("kit.desktop", "responsiveness");
    return log;
}

// System uptime, the clock an outside driver of the program reads as CLOCK_MONOTONIC.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void report(const std::string& line)
{
    if (!line.empty()) {
        probeLog().notice(line);
    }
}

// Sees every event of the application before its receiver does: input of any window or menu, and each
// paint, after which it notes the paint's end once the event loop is back.
class InputAndPaintWatch final : public QObject {
  public:
    InputAndPaintWatch(ResponsivenessProbe& probe, QObject* parent) : QObject(parent), probe_(probe) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            probe_.inputArrived("press", now());
            break;
        case QEvent::KeyPress:
            probe_.inputArrived("key", now());
            break;
        case QEvent::Paint:
            if (!paintNoted_) {
                paintNoted_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, began = now()] {
                        paintNoted_ = false;
                        report(probe_.painted(began, now()));
                    },
                    Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    ResponsivenessProbe& probe_;
    bool paintNoted_ = false;
};

} // namespace

void startResponsivenessProbe()
{
    if (ResponsivenessProbe::active() != nullptr) {
        return;
    }
    ResponsivenessProbe& probe = ResponsivenessProbe::enable();
    // Owned by the application, so it stops with the event loop.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(int(ResponsivenessProbe::interval * 1000));
    QObject::connect(timer, &QTimer::timeout, [&probe] { report(probe.tick(now())); });
    timer->start();
    QCoreApplication::instance()->installEventFilter(
        new InputAndPaintWatch(probe, QCoreApplication::instance()));
    probeLog().notice("Responsiveness: probe on, main-loop timer every 5 ms");
}

void noteWorldPresented()
{
    if (auto* probe = ResponsivenessProbe::active()) {
        report(probe->worldPresented(now()));
    }
}

} // namespace kit::qt
