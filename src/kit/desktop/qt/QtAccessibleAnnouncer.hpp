#pragma once

#include <QAccessibleInterface>
#include <QString>

namespace kit::qt {

class QtAccessibleTree;

// What a window asks assistive tools to say, as a notification of its own: the last child of the window,
// made by the first announcement, whose name is the text said last. Each new text is told as a change of that
// name, the form screen readers on the Linux desktop follow for live regions (Qt's AT-SPI bridge has no
// announcement of its own before Qt 6.8). The same text said again is told again.
class QtAccessibleAnnouncer final : public QAccessibleInterface {
  public:
    explicit QtAccessibleAnnouncer(QtAccessibleTree* tree) : tree_(tree) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? said_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    // It covers its window, so it lies within its parent as every child does.
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    // Names the notification `text` and tells the tools.
    void say(const QString& text);

  private:
    QtAccessibleTree* tree_;
    QString said_;
};

} // namespace kit::qt
