#pragma once

#include "kit/desktop/DesktopBackend.hpp"
#include "kit/desktop/DesktopSettings.hpp"
#include "kit/desktop/StatusItem.hpp"
#include "kit/desktop/WindowRegistry.hpp"
#include "kit/foundation/Signal.hpp"

#include <cstdint>
#include <map>
#include <vector>
#include <optional>
#include <memory>

namespace kit {

// The application and its run loop: windows, panels, sheets and popovers are
// made here and kept in the registry; timers run on the loop's thread.
class Application {
  public:
    explicit Application(std::unique_ptr<DesktopBackend> backend);
    ~Application();

    // Makes a window (hidden until `show`), numbered in order of creation and
    // centred on the main screen when no origin is given. The popovers its
    // views present join the registry as windows of their own (kind popover,
    // this window as parent) for as long as they are open.
    Window& makeWindow(WindowDescriptor descriptor, std::function<View()> root);
    // Closes a window and, before it, the sheets, panels and popovers it is the
    // parent of. Closing a popover dismisses it in the view that presents it.
    void closeWindow(int number);
    WindowRegistry& registry() { return registry_; }
    // The user hid the application: it has shown windows and every one of them is iconified.
    bool isHidden() const;
    // A window moved, showed, hid, was covered or uncovered, iconified or restored.
    Signal<> windowsChanged;
    // Every window lets go of what it keeps only to paint faster (`Window::releaseDrawingCaches`), and the
    // windows' text engine of the layouts it keeps only to shape faster.
    void releaseDrawingCaches();

    DesktopBackend::TimerId schedule(double interval, bool repeats, std::function<void()> fire);
    void cancel(DesktopBackend::TimerId id);
    double uptime() const { return backend_->uptime(); }

    int run() { return backend_->run(); }
    void quit(int code = 0) { backend_->quit(code); }
    DesktopBackend& backend() { return *backend_; }
    FilePanels& filePanels() { return backend_->filePanels(); }
    // The application's item in the desktop's tray, made on first use.
    StatusItem& statusItem();
    // Where the user's motion preference comes from; every window's views see
    // reduce motion exactly when these settings say animations are off, now
    // and whenever they change. Without settings, animations stay on.
    void setDesktopSettings(std::unique_ptr<DesktopSettings> settings);

  private:
    Window& addWindow(WindowDescriptor descriptor, std::function<View()> root);
    void syncPopovers(int parentNumber);
    void applyMotionPreference(Window& window) const;

    std::unique_ptr<DesktopBackend> backend_;
    std::unique_ptr<DesktopSettings> settings_;
    std::unique_ptr<StatusItem> statusItem_;
    WindowRegistry registry_;
    int nextNumber_ = 1;
    // Parent window number → popover identity in its tree → popover window number.
    std::map<int, std::map<std::uint64_t, int>> popovers_;
    // Closed windows, hidden and unregistered, kept until the run loop's next turn: a window is often
    // closed by an action of its own views, which must not be destroyed while that action still runs.
    std::vector<std::unique_ptr<Window>> closed_;
    std::optional<DesktopBackend::TimerId> releaseClosed_;
};

} // namespace kit
