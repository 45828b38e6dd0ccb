#pragma once

#include "kit/desktop/FilePanels.hpp"
#include "kit/desktop/StatusItemPeer.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/foundation/Signal.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

// What the platform provides to the application: a run loop with timers, a
// clock, screens and peers that show windows.
class DesktopBackend {
  public:
    using TimerId = long;
    virtual ~DesktopBackend() = default;
    virtual int run() = 0;
    virtual void quit(int code) = 0;
    // Calls `fire` after `interval` seconds, again and again when `repeats`.
    virtual TimerId scheduleTimer(double interval, bool repeats, std::function<void()> fire) = 0;
    virtual void cancelTimer(TimerId id) = 0;
    // Monotonic seconds (system uptime).
    virtual double uptime() const = 0;
    // Each screen's area for windows (without panels and docks), the main screen first.
    virtual std::vector<Rect> screens() const = 0;
    // Each screen's whole frame, in the same order.
    virtual std::vector<Rect> screenFrames() const { return screens(); }
    // A screen came, went, moved, or its area for windows changed (a panel appeared or resized).
    Signal<> screensChanged;
    virtual std::unique_ptr<WindowPeer> makePeer(Window& window) = 0;
    virtual std::shared_ptr<TextEngine> textEngine() = 0;
    // Open and save panels; a backend without dialogs cancels every one.
    virtual FilePanels& filePanels() { return noPanels_; }
    // Whether closing the last window ends the program (it does until the
    // program has somewhere else to live, such as the tray).
    virtual void setQuitsWhenLastWindowCloses(bool) {}
    // Puts the status item in the desktop's tray; none: the item lives unseen.
    virtual std::unique_ptr<StatusItemPeer> makeStatusItemPeer(class StatusItem&) { return nullptr; }

  private:
    NoFilePanels noPanels_;
};

} // namespace kit
