#pragma once

#include "kit/desktop/qt/QtAccessibleTree.hpp"

#include <QAccessibleWidget>

#include <memory>

namespace kit {

class ViewHost;

namespace qt {

// The window: the widget that shows a view host, whose children are the
// widgets it shows besides (the in-window menu bar), then the views at the
// top of its tree. It owns the tree, so the views' interfaces go when
// the widget does.
class QtAccessibleWindow final : public QAccessibleWidget {
  public:
    QtAccessibleWindow(QWidget* widget, ViewHost* host);
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QtAccessibleTree& tree() const { return *tree_; }

  private:
    QList<QWidget*> chrome() const;
    std::unique_ptr<QtAccessibleTree> tree_;
};

} // namespace qt
} // namespace kit
