/*
 * Holds a window's frame, visibility and title and passes changes outward: to the peer when one is
 * attached, and for frame and visibility also to the change observer through changed(). Calls such
 * as setFrame() and hide() tell the peer, while reports from the backend (peerDidMove() and its
 * like) update the fields and the observers without going back to the peer. The view host is
 * resized along with the frame. A picture comes from the peer if it has one, otherwise from
 * rendering here.
 */
#include "kit/desktop/Window.hpp"

#include "kit/desktop/KeyMonitor.hpp"

#include "kit/ui/Graphics.hpp"

namespace kit {

Window::Window(int number, WindowDescriptor descriptor, std::function<View()> root,
               std::shared_ptr<TextEngine> text, ViewHost::Clock clock)
    : number_(number), descriptor_(std::move(descriptor)),
      host_(std::make_unique<ViewHost>(std::move(root), std::move(text), std::move(clock)))
{
    // The larger value is taken for each side on its own: content of 300 x 500 with a minimum of
    // 400 x 200 gives 400 x 500.
    const Size s{std::max(descriptor_.contentSize.width, descriptor_.minimumContentSize.width),
                 std::max(descriptor_.contentSize.height, descriptor_.minimumContentSize.height)};
    const Point o = descriptor_.origin.value_or(Point{0, 0});
    frame_ = {o.x, o.y, s.width, s.height};
    host_->setSize(s);
}

Window::~Window() = default;

void Window::setTitle(std::string title)
{
    descriptor_.title = std::move(title);
    if (peer_)
        peer_->titleChanged(descriptor_.title);
}

void Window::setFrame(Rect f)
{
    f.width = std::max(f.width, descriptor_.minimumContentSize.width);
    f.height = std::max(f.height, descriptor_.minimumContentSize.height);
    frame_ = f;
    host_->setSize(f.size());
    if (peer_)
        peer_->frameChanged(f);
    // Called last, so the observer finds the clamped frame and a host that already has the new
    // size.
    changed();
}

void Window::setContentSize(Size s)
{
    setFrame({frame_.x, frame_.y, s.width, s.height});
}

void Window::show()
{
    if (visible_ && !minimized_)
        return;
    // visible_ is already true, so no change is announced here; minimized_ waits for the peer to
    // report through peerMinimizedChanged().
    if (visible_) {
        // Iconified by the desktop: shown again in its place.
        if (peer_)
            peer_->orderFront();
        return;
    }
    visible_ = true;
    if (peer_)
        peer_->visibilityChanged(true);
    changed();
}

void Window::orderFront()
{
    if (!visible_) {
        visible_ = true;
        if (peer_)
            peer_->visibilityChanged(true);
        changed();
    }
    if (peer_)
        peer_->orderFront();
}

void Window::hide()
{
    if (!visible_)
        return;
    visible_ = false;
    if (peer_)
        peer_->visibilityChanged(false);
    changed();
}

std::shared_ptr<Image> Window::render(double scale)
{
    // A drawer takes the place of the host's tree entirely, and the descriptor's background is not
    // applied on this path.
    if (contentDrawer_)
        return Graphics::drawImage(frame_.size(), scale, contentDrawer_);
    return Graphics::render(*host_, scale, descriptor_.background);
}

void Window::releaseDrawingCaches()
{
    if (peer_)
        peer_->releaseDrawingCaches();
}

std::shared_ptr<Image> Window::snapshot(double scale)
{
    if (peer_) {
        if (auto shown = peer_->snapshot())
            return shown;
    }
    // A side under one point counts as no area, so 0.5 x 200 gives null.
    if (frame_.width < 1 || frame_.height < 1)
        return nullptr;
    return render(scale);
}

void Window::changed()
{
    if (changeObserver_)
        changeObserver_();
}

void Window::attach(std::unique_ptr<WindowPeer> peer)
{
    peer_ = std::move(peer);
    // A new peer knows nothing yet. It gets the frame and title before the visibility, so both are
    // set when it is told to show.
    if (peer_) {
        peer_->frameChanged(frame_);
        peer_->titleChanged(descriptor_.title);
        peer_->visibilityChanged(visible_);
    }
}

void Window::peerDidMove(Rect f)
{
    // Taken as reported, without applying the minimum size.
    frame_ = f;
    host_->setSize(f.size());
    changed();
}

bool Window::userRequestedClose()
{
    if (shouldClose_ && !shouldClose_())
        return false;
    hide();
    return true;
}

bool Window::keyDown(const KeyEvent& event)
{
    // A monitor that returns true uses up the key press, and the views do not see it.
    if (KeyMonitor::shared().dispatch(*this, event))
        return true;
    return host().keyPressed(event);
}

void Window::peerOcclusionChanged(bool occluded)
{
    if (occluded == occluded_)
        return;
    occluded_ = occluded;
    changed();
}

void Window::peerMinimizedChanged(bool minimized)
{
    if (minimized == minimized_)
        return;
    minimized_ = minimized;
    changed();
}

void Window::peerKeyChanged(bool key)
{
    if (key == isKey_)
        return;
    isKey_ = key;
    if (keyObserver_)
        keyObserver_(key);
}

} // namespace kit
