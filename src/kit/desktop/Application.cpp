/*
 * Creates, tracks and closes the program's windows on one desktop backend. A new window enters the
 * registry, then gets its peer and the motion preference. When a window's popovers change, its
 * observer calls syncPopovers, which makes the real popover windows match what the host presents.
 * closeWindow takes a window out of the registry at once but leaves its destruction to a
 * zero-delay timer, so code still running in that window can finish first.
 */
#include "kit/desktop/Application.hpp"

#include "kit/ui/Stack.hpp"

#include <algorithm>

namespace kit {

Application::Application(std::unique_ptr<DesktopBackend> backend) : backend_(std::move(backend))
{
}

Application::~Application()
{
    statusItem_.reset(); // it closes its popup window
    // Windows go before the backend whose peers show them, the most recent
    // (children) first.
    auto all = registry_.all();
    // All observers are cleared before the first window is removed: they capture this and could
    // otherwise start a popover sync halfway through the teardown.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        (*it)->host().setPopoverObserver({});
        (*it)->setChangeObserver({});
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        registry_.remove((*it)->number());
    // The pending timer also captures this, so it is cancelled and the closed windows are released
    // here, while the backend still exists.
    if (releaseClosed_)
        backend_->cancelTimer(*releaseClosed_);
    while (!closed_.empty())
        closed_.pop_back();
}

Window& Application::makeWindow(WindowDescriptor d, std::function<View()> root)
{
    Window& added = addWindow(std::move(d), std::move(root));
    // The observers hold the number, not the window, so syncPopovers can look it up and do nothing
    // once it has left the registry.
    const int number = added.number();
    added.host().setPopoverObserver([this, number] { syncPopovers(number); });
    added.setChangeObserver([this, number] {
        if (popovers_.count(number))
            syncPopovers(number);
        windowsChanged.emit();
    });
    return added;
}

StatusItem& Application::statusItem()
{
    if (!statusItem_) {
        statusItem_ = std::make_unique<StatusItem>(*this, nullptr);
        statusItem_->attach(backend_->makeStatusItemPeer(*statusItem_));
    }
    return *statusItem_;
}

void Application::releaseDrawingCaches()
{
    for (Window* window : registry_.all())
        window->releaseDrawingCaches();
    if (const auto text = backend_->textEngine())
        text->releaseCaches();
}

bool Application::isHidden() const
{
    const auto shown = registry_.visible();
    // With no visible window the answer is false; all_of alone would say true for an empty list.
    return !shown.empty() &&
           std::all_of(shown.begin(), shown.end(), [](const Window* w) { return w->isMinimized(); });
}

Window& Application::addWindow(WindowDescriptor d, std::function<View()> root)
{
    if (!d.origin) {
        const auto screens = backend_->screens();
        const Rect screen = screens.empty() ? Rect{0, 0, 1600, 1000} : screens.front();
        // A first window fits the screen it opens on, as a window manager would constrain it: a screen
        // smaller than the asked size would otherwise hide its top edge (the menu bar) and its bottom.
        // Room is left above the content for a title bar and an in-window menu bar.
        constexpr double chromeAbove = 48;
        // The minimum size wins over the screen. On a 1600 by 1000 screen, a request for 1200 by
        // 1200 with a smaller minimum gives 1200 by 952, placed at 200, 24 from the screen's
        // corner. A window larger than the screen starts at that corner.
        const Size s{std::max(std::min(d.contentSize.width, screen.width), d.minimumContentSize.width),
                     std::max(std::min(d.contentSize.height, screen.height - chromeAbove),
                              d.minimumContentSize.height)};
        d.contentSize = s;
        d.origin = Point{screen.x + std::max(0.0, (screen.width - s.width) / 2),
                         screen.y + std::max(0.0, (screen.height - s.height) / 2)};
    }
    // The window's clock keeps this raw pointer, so windows must be destroyed before the backend.
    DesktopBackend* backend = backend_.get();
    auto w = std::make_unique<Window>(nextNumber_++, std::move(d), std::move(root), backend_->textEngine(),
                                      [backend] { return backend->uptime(); });
    Window& added = registry_.add(std::move(w));
    added.attach(backend_->makePeer(added));
    applyMotionPreference(added);
    return added;
}

void Application::setDesktopSettings(std::unique_ptr<DesktopSettings> settings)
{
    settings_ = std::move(settings);
    settings_->onChange([this] {
        for (Window* w : registry_.all())
            applyMotionPreference(*w);
    });
    for (Window* w : registry_.all())
        applyMotionPreference(*w);
}

void Application::applyMotionPreference(Window& window) const
{
    // Without settings, motion is not reduced. The environment is set only when the value differs,
    // so a settings change that leaves it alone does not touch the window.
    const bool reduce = settings_ && reduceMotionFrom(*settings_);
    if (window.host().environment().reduceMotion == reduce)
        return;
    EnvironmentValues env = window.host().environment();
    env.reduceMotion = reduce;
    window.host().setEnvironment(std::move(env));
}

// Closes the window's children first, each by the same route, and ignores an unknown number.
void Application::closeWindow(int number)
{
    Window* w = registry_.byNumber(number);
    if (!w)
        return;
    for (Window* child : registry_.children(number))
        closeWindow(child->number());
    if (w->kind() == WindowKind::popover && w->parentNumber()) {
        const int parent = *w->parentNumber();
        if (auto open = popovers_.find(parent); open != popovers_.end()) {
            for (auto it = open->second.begin(); it != open->second.end(); ++it) {
                if (it->second != number)
                    continue;
                // The key is copied because the erase invalidates the iterator. The entry goes
                // before the host is told: if the dismissal sets off a sync, that sync must not
                // find this window and remove it while it is still used below.
                const std::uint64_t key = it->first;
                open->second.erase(it);
                if (Window* p = registry_.byNumber(parent))
                    p->host().dismissPopover(key);
                break;
            }
        }
    }
    w->setChangeObserver({});
    w->host().setPopoverObserver({});
    w->hide();
    popovers_.erase(number);
    closed_.push_back(registry_.remove(number));
    // One timer serves all windows closed before it fires.
    if (!releaseClosed_) {
        releaseClosed_ = backend_->scheduleTimer(0, false, [this] {
            releaseClosed_.reset();
            // The list is moved out first, so a window closed during the release goes into the
            // emptied member and gets a new timer.
            auto released = std::move(closed_);
            closed_.clear();
        });
    }
}

// Matches windows to presentations by key. With keys 1 and 2 open and 2 and 3 presented, the
// window of 2 is moved, 3 gets a new one and that of 1 is hidden and removed.
void Application::syncPopovers(int parentNumber)
{
    Window* parent = registry_.byNumber(parentNumber);
    if (!parent)
        return;
    auto& open = popovers_[parentNumber];
    std::map<std::uint64_t, int> still;
    for (const auto& p : parent->host().popoverPresentations()) {
        // Screen points: the parent's content origin plus the popover's place in it.
        const Rect frame = p.frame.offsetBy(parent->frame().x, parent->frame().y);
        Window* w = nullptr;
        if (auto it = open.find(p.key); it != open.end())
            w = registry_.byNumber(it->second);
        if (w) {
            w->setFrame(frame);
        } else {
            WindowDescriptor d;
            d.identifier = p.identifier;
            d.title = p.identifier;
            d.kind = WindowKind::popover;
            d.level = std::max(WindowLevel::popUpMenu, parent->level());
            d.contentSize = frame.size();
            d.origin = frame.origin();
            d.background = Color::clear();
            d.parentNumber = parentNumber;
            // addWindow sets no observers, so a popover window does not report changes as
            // makeWindow's do. Its own view is empty; the parent's host draws the content through
            // a raw pointer and must outlive that drawing.
            w = &addWindow(std::move(d), [] { return EmptyView(); });
            ViewHost* host = &parent->host();
            const std::uint64_t key = p.key;
            w->setContentDrawer([host, key](Canvas& canvas) { host->drawPopover(key, canvas); });
        }
        if (parent->isVisible())
            w->show();
        else
            w->hide();
        still[p.key] = w->number();
    }
    for (const auto& [key, number] : open) {
        if (still.count(key))
            continue;
        if (Window* gone = registry_.byNumber(number))
            gone->hide();
        registry_.remove(number);
    }
    // A parent left without popovers keeps no entry, which is what makeWindow's change observer
    // tests before it syncs.
    open = std::move(still);
    if (open.empty())
        popovers_.erase(parentNumber);
}

DesktopBackend::TimerId Application::schedule(double interval, bool repeats, std::function<void()> fire)
{
    return backend_->scheduleTimer(interval, repeats, std::move(fire));
}

void Application::cancel(DesktopBackend::TimerId id)
{
    backend_->cancelTimer(id);
}

} // namespace kit
