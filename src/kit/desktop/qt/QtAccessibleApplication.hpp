#pragma once

#include <QAccessibleObject>

namespace kit::qt {

// The application as assistive tools meet it: every top-level window it shows, pop-up windows too (the
// status item's menu is one). Qt's own answer leaves pop-ups out, as its menus tell of themselves; ours
// are views like any window's, and a tool that cannot reach them cannot read or work them.
class QtAccessibleApplication final : public QAccessibleApplication {
  public:
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* child(int index) const override;
};

} // namespace kit::qt
