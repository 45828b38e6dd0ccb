#pragma once

#include "kit/ui/ViewInfo.hpp"

#include <QAccessibleInterface>

#include <cstdint>

class QWidget;

namespace kit {

class ViewHost;

namespace qt {

class QtAccessibleTree;

// Exports a window's view tree to the desktop's assistive tools (AT-SPI on
// Linux) through Qt's accessibility bridge: the widget that shows `host`
// answers as a window holding the views the kit's queries list, each under
// the group, list, scroll view, sheet or control it sits in, with the same
// roles, names, values and states; controls take their actions, and those
// whose value is a number give it as one and take a new one.
void exportAccessibility(QWidget& widget, ViewHost& host);
// Makes the kit's interfaces the ones Qt hands out, the application's included: called before a tool can
// first ask for the application (Qt keeps the first interface it made for an object).
void installAccessibleInterfaces();
// Ends the export when the window's views go before its widget does: tools
// asking in between find an empty window, never a host that is gone.
void withdrawAccessibility(QWidget& widget);

// One view of the tree, found again by its identity on every question, so it
// always answers with what the window shows now.
class QtAccessibleView final : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface {
  public:
    QtAccessibleView(QtAccessibleTree* tree, std::uint64_t key);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override { return number(&ViewInfo::Numeric::current); }
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override { return number(&ViewInfo::Numeric::maximum); }
    QVariant minimumValue() const override { return number(&ViewInfo::Numeric::minimum); }
    QVariant minimumStepSize() const override { return number(&ViewInfo::Numeric::step); }

    // A text field's content as tools read it (QtAccessibleView+Text.cpp): its text, the caret and the
    // selection, in characters; tools only read them.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // Whether a listed view shows as checked: a toggle that is on.
    static bool isChecked(const ViewInfo& v);
    std::uint64_t key() const { return key_; }
    const QtAccessibleTree* tree() const { return tree_; }
    // The view has gone: until it is released it answers with what it last
    // showed, so the tools told of its end can still place it.
    void retire() { retired_ = true; }

  private:
    const ViewInfo* info() const;
    const ViewInfo::Numeric* numeric() const;
    // A field of the view's number; nothing when it has none.
    QVariant number(double ViewInfo::Numeric::*field) const;
    void perform(const QString& actionName, const ViewInfo& v);
    // The caret and the selection's other end of a text field, in characters of its text; both at its
    // end while another view has the keys.
    struct TextSpan {
        int caret = 0;
        int anchor = 0;
    };
    TextSpan textSpan() const;
    QtAccessibleTree* tree_;
    std::uint64_t key_;
    bool retired_ = false;
    mutable ViewInfo last_;
};

} // namespace qt
} // namespace kit
