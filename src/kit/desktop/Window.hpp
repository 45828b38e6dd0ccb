#pragma once

#include "kit/desktop/WindowStates.hpp"
#include "kit/ui/Color.hpp"
#include "kit/ui/Geometry.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/ViewHost.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class WindowPeer;

enum class WindowKind { window, panel, sheet, popover };
// Stacking levels, lowest first.
enum class WindowLevel { normal, floating, modalPanel, statusBar, popUpMenu, screenSaver };

struct WindowDescriptor {
    std::string identifier;
    std::string title;
    WindowKind kind = WindowKind::window;
    WindowLevel level = WindowLevel::normal;
    Size contentSize{800, 600};
    Size minimumContentSize{0, 0};
    std::optional<Point> origin; // screen points; absent: centred on the main screen
    Color background = Color::black();
    std::optional<int> parentNumber; // sheets, popovers and child panels
    WindowStates states;             // asked of the window manager each time it shows
};

// A top-level surface: a window, panel, sheet or popover, with the view tree it
// shows. The frame is in screen points (top-left origin). A backend peer puts it
// on screen; without one it lives off screen and renders to images.
class Window {
  public:
    Window(int number, WindowDescriptor descriptor, std::function<View()> root,
           std::shared_ptr<TextEngine> text, ViewHost::Clock clock = {});
    ~Window();

    int number() const { return number_; }
    const std::string& identifier() const { return descriptor_.identifier; }
    const std::string& title() const { return descriptor_.title; }
    WindowKind kind() const { return descriptor_.kind; }
    WindowLevel level() const { return descriptor_.level; }
    std::optional<int> parentNumber() const { return descriptor_.parentNumber; }
    WindowStates states() const { return descriptor_.states; }
    Color background() const { return descriptor_.background; }
    Size minimumContentSize() const { return descriptor_.minimumContentSize; }
    bool isVisible() const { return visible_; }
    Rect frame() const { return frame_; }
    Size contentSize() const { return frame_.size(); }

    void setTitle(std::string title);
    // Moves and resizes; the size never goes below the minimum content size.
    void setFrame(Rect frame);
    void setContentSize(Size size);
    // Shows the window; a minimised one is restored as well (it still counts as shown while iconified).
    void show();
    void hide();
    // Brings the window to the user: shown (restored when minimised or hidden), raised above the others
    // and given the keyboard, as a click on it in the desktop's task list would.
    void orderFront();

    ViewHost& host() { return *host_; }
    // Renders the content (over the background) at `scale` pixels per point.
    std::shared_ptr<Image> render(double scale = 1);
    // The window's own content as it was last shown, at its pixel size, also while others cover it: what
    // the backend shows (the world beneath the interface included) when its peer can take it, otherwise
    // the content rendered over the background at `scale`. None when the window has no area.
    std::shared_ptr<Image> snapshot(double scale = 1);
    // See `WindowPeer::releaseDrawingCaches`.
    void releaseDrawingCaches();
    // For a surface whose content another window's tree draws (a popover is
    // drawn by the tree that presents it): draws the content in its own points.
    void setContentDrawer(std::function<void(Canvas&)> draw) { contentDrawer_ = std::move(draw); }
    // Told after the frame or the visibility changed (the application keeps
    // the surfaces a window presents in step with it).
    void setChangeObserver(std::function<void()> observer) { changeObserver_ = std::move(observer); }

    // The user asks to close the window (its close button, the window
    // manager): the handler may refuse; allowed, the window hides and stays
    // in the registry (whether the program ends with its last window is the
    // backend's setting).
    void setCloseRequestHandler(std::function<bool()> shouldClose) { shouldClose_ = std::move(shouldClose); }
    bool userRequestedClose();
    // Whether the window takes the keyboard (the key window), as the desktop says.
    bool isKey() const { return isKey_; }
    void setKeyObserver(std::function<void(bool)> observer) { keyObserver_ = std::move(observer); }
    void peerKeyChanged(bool isKey);
    // A key press for this window: the application's key monitors first, then its views.
    bool keyDown(const KeyEvent& event);

    // Whether the desktop says others cover the window completely (X11 VisibilityNotify), and whether
    // it is iconified. Both count as a visibility change for the change observer.
    bool isOccluded() const { return occluded_; }
    bool isMinimized() const { return minimized_; }
    void peerOcclusionChanged(bool occluded);
    void peerMinimizedChanged(bool minimized);

    // For backends: the peer that shows it, told of every change.
    void attach(std::unique_ptr<WindowPeer> peer);
    WindowPeer* peer() { return peer_.get(); }
    // A frame reported by the backend after the user moved or resized it.
    void peerDidMove(Rect frame);

  private:
    int number_;
    WindowDescriptor descriptor_;
    std::unique_ptr<ViewHost> host_;
    std::unique_ptr<WindowPeer> peer_;
    Rect frame_;
    bool visible_ = false;
    std::function<void(Canvas&)> contentDrawer_;
    std::function<void()> changeObserver_;
    std::function<bool()> shouldClose_;
    std::function<void(bool)> keyObserver_;
    bool isKey_ = false;
    bool occluded_ = false;
    bool minimized_ = false;
    void changed();
};

// The backend side of a window.
class WindowPeer {
  public:
    virtual ~WindowPeer() = default;
    virtual void frameChanged(const Rect& frame) = 0;
    virtual void titleChanged(const std::string& title) = 0;
    virtual void visibilityChanged(bool visible) = 0;
    // Un-minimises the shown window, raises it and asks the desktop to make it the active one.
    virtual void orderFront() {}
    // The content asks for a frame (state changed or an animation runs).
    virtual void setNeedsDisplay() = 0;
    // The content as the peer last showed it, at its pixel size; none when the peer keeps no picture.
    virtual std::shared_ptr<Image> snapshot() { return nullptr; }
    // Lets go of what the peer keeps from one paint to the next only to paint faster (offscreen layers,
    // blurred shadows, pictures of shapes); the next paint makes again what it needs.
    virtual void releaseDrawingCaches() {}
};

} // namespace kit
