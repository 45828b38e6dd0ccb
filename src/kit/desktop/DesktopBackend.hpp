#pragma once

#include "kit/desktop/FilePanels.hpp"
#include "kit/desktop/StatusItemPeer.hpp"
#include "kit/desktop/Window.hpp"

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
    virtual std::vector<Rect> screens() const = 0;
    virtual std::unique_ptr<WindowPeer> makePeer(Window& window) = 0;
    virtual std::shared_ptr<TextEngine> textEngine() = 0;
    // Open and save panels; a backend without dialogs answers from a script.
    virtual FilePanels& filePanels() { return scriptedPanels_; }
    // Whether closing the last window ends the program (it does until the
    // program has somewhere else to live, such as the tray).
    virtual void setQuitsWhenLastWindowCloses(bool) {}
    // Puts the status item in the desktop's tray; none: the item lives unseen.
    virtual std::unique_ptr<StatusItemPeer> makeStatusItemPeer(class StatusItem&) { return nullptr; }

  private:
    ScriptedFilePanels scriptedPanels_;
};

} // namespace kit
