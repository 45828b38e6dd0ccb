/*
 * Presents the application's top-level windows as its accessible children. The list is built anew
 * on each call, so an index holds only until a window comes or goes.
 */
#include "kit/desktop/qt/QtAccessibleApplication.hpp"

#include <QGuiApplication>
#include <QWindow>

namespace kit::qt {
namespace {

// The objects of the top-level windows with an accessible root, in the application's order.
QObjectList windows()
{
    QObjectList shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Desktop)
            continue;
        // Roots without an object are left out, because children are compared and looked up by
        // object.
        if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object())
            shown.append(root->object());
    }
    return shown;
}

} // namespace

int QtAccessibleApplication::childCount() const
{
    return int(windows().size());
}

int QtAccessibleApplication::indexOfChild(const QAccessibleInterface* child) const
{
    // Both a null child and one that is not listed give -1.
    return child ? int(windows().indexOf(child->object())) : -1;
}

QAccessibleInterface* QtAccessibleApplication::child(int index) const
{
    const QObjectList all = windows();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
}

} // namespace kit::qt
