#pragma once

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

#include <cstdint>
#include <map>

class QWidget;

namespace kit {

class ViewHost;
struct ViewInfo;

namespace qt {

// Exports a window's view tree to the desktop's assistive tools (AT-SPI on
// Linux) through Qt's accessibility bridge: the widget that shows `host`
// answers as a window whose children are the views the kit's queries list,
// with the same roles, names, values and enabled states; controls take the
// press action.
void exportAccessibility(QWidget& widget, ViewHost& host);

// One view of the tree, found again by its identity on every question, so it
// always answers with what the window shows now.
class QtAccessibleView final : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    QtAccessibleView(QWidget* widget, ViewHost* host, std::uint64_t key);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    std::uint64_t key() const { return key_; }

  private:
    bool current(ViewInfo& out) const;
    QPointer<QWidget> widget_;
    ViewHost* host_;
    std::uint64_t key_;
};

// The window: a widget whose children are the views.
class QtAccessibleWindow final : public QAccessibleWidget {
  public:
    QtAccessibleWindow(QWidget* widget, ViewHost* host);
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

  private:
    QAccessibleInterface* interfaceFor(std::uint64_t key) const;
    ViewHost* host_;
    mutable std::map<std::uint64_t, QAccessible::Id> ids_;
};

} // namespace qt
} // namespace kit
