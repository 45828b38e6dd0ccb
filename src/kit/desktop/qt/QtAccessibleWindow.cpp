#include "kit/desktop/qt/QtAccessibleWindow.hpp"

namespace kit::qt {

QtAccessibleWindow::QtAccessibleWindow(QWidget* widget, ViewHost* host)
    : QAccessibleWidget(widget, QAccessible::Window), tree_(std::make_unique<QtAccessibleTree>(widget, host))
{
}

int QtAccessibleWindow::childCount() const
{
    return tree_->childCount(QtAccessibleTree::windowKey);
}

QAccessibleInterface* QtAccessibleWindow::child(int index) const
{
    return tree_->child(QtAccessibleTree::windowKey, index);
}

int QtAccessibleWindow::indexOfChild(const QAccessibleInterface* child) const
{
    return tree_->indexOfChild(QtAccessibleTree::windowKey, child);
}

QAccessibleInterface* QtAccessibleWindow::childAt(int x, int y) const
{
    return tree_->childAt(QtAccessibleTree::windowKey, x, y);
}

} // namespace kit::qt
