#pragma once

#include "kit/desktop/services/DesktopEntries.hpp"
#include "kit/desktop/Workspace.hpp"

#include <memory>
#include <string>

namespace kit {

/// The other applications on an X11 desktop (also XWayland), through the window manager's EWMH
/// properties: the front one is the root's _NET_ACTIVE_WINDOW; an application is named by its desktop
/// file ID (_GTK_APPLICATION_ID, else the entry whose StartupWMClass or file name matches WM_CLASS, else
/// the class) and its process by _NET_WM_PID. Other clients' properties are untrusted: a missing or
/// malformed one means none. Hiding iconifies every window of the process and is accepted only while an
/// EWMH window manager runs.
class XcbWorkspace final : public Workspace {
  public:
    /// Connects to `display` (empty: $DISPLAY); none when no X server answers.
    static std::unique_ptr<XcbWorkspace> connect(const std::string& display, DesktopEntries entries);
    ~XcbWorkspace() override;

    std::optional<RunningApplication> frontmostApplication() const override;
    std::vector<RunningApplication> runningApplications() const override;
    bool hide(int processID) override;
    void activate(int processID) override;
    bool isRunning(int processID) const override;
    int ownProcessID() const override;

    /// Reads the X events that arrived and emits `activated` when the front window changed; the program
    /// calls it when the connection's descriptor is readable, on the main thread.
    void processEvents();
    int descriptor() const;
    /// Whether an EWMH window manager announces itself on the root.
    bool windowManagerRuns() const;

  private:
    struct Connection;
    explicit XcbWorkspace(std::unique_ptr<Connection> connection, DesktopEntries entries);
    std::optional<RunningApplication> describe(unsigned window) const;
    std::vector<unsigned> clientWindows() const;

    std::unique_ptr<Connection> connection_;
    DesktopEntries entries_;
};

} // namespace kit
