#pragma once

#include "kit/desktop/WindowStates.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/qt/QtCanvas.hpp"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace kit {

class Window;

namespace qt {

// A top-level widget that shows a window's view tree and feeds it input.
class QtKitWidget final : public QWidget {
  public:
    QtKitWidget(Window& w, QWidget* parent);
    WindowStates states() const;
    // The views draw from the next paint on (a picture of the window asked for now shows them).
    void showViews() { viewsShown_ = true; }
    // Between paints only (the main thread's events): what the widget's paints keep to paint faster goes.
    void releaseDrawingCaches() { pool_.release(); }
    // The window's content frame, with the strip above it that the widget keeps for its own chrome.
    void applyFrame(const Rect& f);
    // The kit window is gone, but Qt may still be inside one of this widget's handlers (a button or a key
    // that closed its own window): from now on the widget ignores everything until Qt deletes it.
    void detach();
    // Another client destroyed the native window while Qt still counts it as there. The dead window is
    // let go (showing again makes a new one) and the window goes the way a close goes: hidden, or kept
    // on a new native window when its close handler keeps it (a saved quit that may still need it).
    void nativeWindowGone();

  protected:
    void paintEvent(QPaintEvent* e) override;
    void paintBeneathViews(QPainter& p, const QRect& area, const QRect& content);
    void resizeEvent(QResizeEvent*) override { report(); }
    void moveEvent(QMoveEvent*) override { report(); }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    // Tab and Shift-Tab move the kit's focus, not Qt's.
    bool focusNextPrevChild(bool) override { return false; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void noteSent();
    bool displayCaughtUp();
    void syncInputMethod();
    void inputMethodFocusWillMove();
    void updateFrameTimer();
    Point point(QPointF p) const;
    void applyMinimumSize();
    void insetMaybeChanged();
    void report();
    Window& window_;
    // Before the timer: making it, a child, sends this widget an event that reads them.
    bool detached_ = false;
    bool applyingFrame_ = false;
    // Whether the views may draw: a world window's first paint leaves them to a later turn.
    bool viewsShown_ = false;
    QTimer viewsTurn_{this};   // a timer, not a posted call: timers due meanwhile run first
    QTimer catchUpTurn_{this}; // asks again for a paint left while the display server was busy
    bool sentNoted_ = false;
    int appliedInset_ = 0;
    struct InputMethodView {
        bool accepts = false;
        std::uint64_t field = 0;
        Rect caret;
        std::optional<SurroundingText> around;
    };
    InputMethodView told_; // what the input method was last told of
    QTimer frames_{this};  // a named child: what runs on a window can be checked from outside
    QtCanvas::Pool pool_;
};

} // namespace qt
} // namespace kit
