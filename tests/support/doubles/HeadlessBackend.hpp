#pragma once

#include "kit/desktop/DesktopBackend.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "support/doubles/HeadlessStatusItemPeer.hpp"

#include <map>

namespace kit {

// A backend without a screen: time moves only when the test (or the acceptance
// mode) advances it, timers fire in order, windows render to images.
class HeadlessBackend final : public DesktopBackend {
  public:
    explicit HeadlessBackend(std::vector<Rect> screens = {{0, 0, 1600, 1000}});
    ~HeadlessBackend() override;

    int run() override;
    void quit(int code) override;
    TimerId scheduleTimer(double interval, bool repeats, std::function<void()> fire) override;
    void cancelTimer(TimerId id) override;
    double uptime() const override { return now_; }
    std::vector<Rect> screens() const override { return screens_; }
    std::vector<Rect> screenFrames() const override { return frames_.empty() ? screens_ : frames_; }
    // Replaces the screens (and, when given, their whole frames) and announces the change.
    void setScreens(std::vector<Rect> screens, std::vector<Rect> frames = {});
    std::unique_ptr<WindowPeer> makePeer(Window& window) override;
    std::shared_ptr<TextEngine> textEngine() override;
    std::unique_ptr<StatusItemPeer> makeStatusItemPeer(StatusItem& item) override;
    // No dialogs here: each panel is answered from a script, and cancelled when the script ran out.
    FilePanels& filePanels() override { return scriptedPanels_; }
    // The tray of the status item made last (none before one is made).
    HeadlessStatusItemPeer* statusItemPeer() const { return statusPeer_; }

    // Moves the clock on, firing every timer that comes due, in time order.
    void advance(double seconds);
    // How many frames the windows have painted (a frame paints only when needed).
    long framesPainted() const { return framesPainted_; }
    // Runs one display frame for every visible window that needs one.
    void displayFrame();
    bool quitRequested() const { return quit_; }

  private:
    ScriptedFilePanels scriptedPanels_;
    struct Timer {
        double due;
        double interval;
        bool repeats;
        std::function<void()> fire;
    };
    std::vector<Rect> screens_;
    std::vector<Rect> frames_;
    double now_ = 0;
    TimerId next_ = 1;
    std::map<TimerId, Timer> timers_;
    std::vector<Window*> windows_;
    long framesPainted_ = 0;
    HeadlessStatusItemPeer* statusPeer_ = nullptr;
    bool quit_ = false;
    int exitCode_ = 0;
    friend class HeadlessPeer;
};

} // namespace kit
