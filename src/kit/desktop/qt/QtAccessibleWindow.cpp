#include "kit/desktop/qt/QtAccessibleWindow.hpp"

#include <QWidget>

namespace kit::qt {

QtAccessibleWindow::QtAccessibleWindow(QWidget* widget, ViewHost* host)
    : QAccessibleWidget(widget, QAccessible::Window), tree_(std::make_unique<QtAccessibleTree>(widget, host))
{
}

// The widgets the window shows besides its views, such as the menu bar in the strip along its top (a
// global menu's bar is hidden here and the desktop's own menu tells of it). A screen reader meets them
// first, as they come first on screen; Qt's own interfaces tell of them and of their menus.
QList<QWidget*> QtAccessibleWindow::chrome() const
{
    QList<QWidget*> shown;
    for (QObject* child : widget()->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden())
            shown << w;
    return shown;
}

// The window's notification comes last, after everything on screen, once something has been announced.
int QtAccessibleWindow::childCount() const
{
    return int(chrome().size()) + tree_->childCount(QtAccessibleTree::windowKey) +
           (tree_->hasAnnouncer() ? 1 : 0);
}

QAccessibleInterface* QtAccessibleWindow::child(int index) const
{
    const QList<QWidget*> widgets = chrome();
    if (index >= 0 && index < widgets.size())
        return QAccessible::queryAccessibleInterface(widgets[index]);
    const int views = tree_->childCount(QtAccessibleTree::windowKey);
    if (index == int(widgets.size()) + views && tree_->hasAnnouncer())
        return tree_->announcer();
    return tree_->child(QtAccessibleTree::windowKey, index - int(widgets.size()));
}

int QtAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    const QList<QWidget*> widgets = chrome();
    if (child && child->object())
        if (auto* w = qobject_cast<QWidget*>(child->object()); w && widgets.contains(w))
            return int(widgets.indexOf(w));
    if (child && tree_->hasAnnouncer() && child == tree_->announcer())
        return int(widgets.size()) + tree_->childCount(QtAccessibleTree::windowKey);
    const int view = tree_->indexOfChild(QtAccessibleTree::windowKey, child);
    return view < 0 ? -1 : view + int(widgets.size());
}

QAccessibleInterface* QtAccessibleWindow::childAt(int x, int y) const
{
    for (QWidget* w : chrome())
        if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(w);
    return tree_->childAt(QtAccessibleTree::windowKey, x, y);
}

} // namespace kit::qt
