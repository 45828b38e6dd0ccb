/*
 * Answers accessibility queries through the tree it was made with, and is valid only while that
 * tree has a widget.
 */
#include "kit/desktop/qt/QtAccessibleAnnouncer.hpp"

#include "kit/desktop/qt/QtAccessibleTree.hpp"

#include <QWidget>
#include <QWindow>

namespace kit::qt {

bool QtAccessibleAnnouncer::isValid() const
{
    return tree_->widget() != nullptr;
}

QWindow* QtAccessibleAnnouncer::window() const
{
    QWidget* widget = tree_->widget();
    // The handle belongs to the top-level widget and is null until its native window exists.
    return widget ? widget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* QtAccessibleAnnouncer::parent() const
{
    return tree_->windowInterface();
}

QRect QtAccessibleAnnouncer::rect() const
{
    const QAccessibleInterface* window = tree_->windowInterface();
    return window ? window->rect() : QRect();
}

void QtAccessibleAnnouncer::say(const QString& text)
{
    // Stored before the event goes out, since a tool may read the name in response.
    said_ = text;
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace kit::qt
