/*
 * Each command looks up the widget afresh among the application's top-level widgets, by the window
 * number stored in the widget's "kitWindowNumber" property, and then calls the matching QWidget
 * operation on it. No widget pointer is kept between calls, so one destroyed in the meantime is
 * simply not found. Without a match the commands do nothing and the full-screen query answers
 * false.
 */
#include "kit/desktop/qt/QtWindowCommands.hpp"

#include "kit/desktop/Window.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

namespace kit {
namespace {

// The top-level widget that shows a kit window.
QWidget* widgetOf(const Window& window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->property("kitWindowNumber").toInt() == window.number()) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

void QtWindowCommands::raise(const Window& window)
{
    if (QWidget* widget = widgetOf(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

void QtWindowCommands::perform(const Window& window, const std::string& action)
{
    QWidget* widget = widgetOf(window);
    if (!widget) {
        return;
    }
    if (action == "performMiniaturize:") {
        widget->showMinimized();
    } else if (action == "performZoom:") {
        widget->isMaximized() ? widget->showNormal() : widget->showMaximized();
    } else if (action == "toggleFullScreen:") {
        widget->isFullScreen() ? widget->showNormal() : widget->showFullScreen();
    } else if (action == "performClose:") {
        widget->close();
    }
}

bool QtWindowCommands::isFullScreen(const Window& window)
{
    QWidget* widget = widgetOf(window);
    return widget && widget->isFullScreen();
}

bool QtWindowCommands::applicationActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtWindowCommands::postLater(std::function<void()> job)
{
    // The queued connection puts the job in the event queue even when the caller is on the
    // application object's own thread, so it never runs inside this call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
}

} // namespace kit
