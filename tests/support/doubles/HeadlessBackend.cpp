/*
 * Simulates a desktop event loop on a virtual clock. Timers sit in a map with their due times;
 * advance() moves now_ from one due time to the next and fires them, and run() repeats that until
 * quit or until no timer is left. Windows are drawn separately, when displayFrame() is called.
 */
#include "support/doubles/HeadlessBackend.hpp"

#include "kit/ui/Graphics.hpp"

#include <algorithm>

namespace kit {

// Keeps the backend's window list in step with peer lifetimes: a window is in the list from its
// peer's construction to its destruction, and displayFrame() walks that list.
class HeadlessPeer final : public WindowPeer {
  public:
    HeadlessPeer(HeadlessBackend& b, Window& w) : backend_(b), window_(w)
    {
        backend_.windows_.push_back(&window_);
    }
    ~HeadlessPeer() override { std::erase(backend_.windows_, &window_); }
    void frameChanged(const Rect&) override {}
    void titleChanged(const std::string&) override {}
    void visibilityChanged(bool) override {}
    void setNeedsDisplay() override {}

  private:
    HeadlessBackend& backend_;
    Window& window_;
};

HeadlessBackend::HeadlessBackend(std::vector<Rect> screens) : screens_(std::move(screens))
{
}

// A pending timer's action may hold the last reference to something whose own destructor cancels a timer:
// the actions are destroyed outside the map, so that cancel finds an empty map rather than one being torn
// down.
HeadlessBackend::~HeadlessBackend()
{
    auto pending = std::move(timers_);
    timers_.clear();
    pending.clear();
}

void HeadlessBackend::setScreens(std::vector<Rect> screens, std::vector<Rect> frames)
{
    screens_ = std::move(screens);
    frames_ = std::move(frames);
    // Emitted after both lists are replaced, so a listener that asks for the screens gets the new
    // ones.
    screensChanged.emit();
}

int HeadlessBackend::run()
{
    // Without a screen the loop runs until quit: timers in time order.
    while (!quit_ && !timers_.empty()) {
        const auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
            return a.second.due < b.second.due;
        });
        // Jumps straight to the earliest due time without real waiting. quit_ is looked at only
        // between jumps, so timers due at the same moment as the one that quits still fire.
        advance(std::max(0.0, next->second.due - now_));
    }
    return exitCode_;
}

void HeadlessBackend::quit(int code)
{
    quit_ = true;
    exitCode_ = code;
}

DesktopBackend::TimerId HeadlessBackend::scheduleTimer(double interval, bool repeats,
                                                       std::function<void()> fire)
{
    const TimerId id = next_++;
    // A negative delay becomes due at once. The repeat interval is at least 1e-6, because with 0
    // the due time would never move on and advance() would loop forever.
    timers_.emplace(
        id, Timer{now_ + std::max(0.0, interval), std::max(interval, 1e-6), repeats, std::move(fire)});
    return id;
}

void HeadlessBackend::cancelTimer(TimerId id)
{
    timers_.erase(id);
}

std::unique_ptr<StatusItemPeer> HeadlessBackend::makeStatusItemPeer(StatusItem& item)
{
    auto peer = std::make_unique<HeadlessStatusItemPeer>(item);
    statusPeer_ = peer.get();
    return peer;
}

std::unique_ptr<WindowPeer> HeadlessBackend::makePeer(Window& window)
{
    return std::make_unique<HeadlessPeer>(*this, window);
}

std::shared_ptr<TextEngine> HeadlessBackend::textEngine()
{
    return Graphics::textEngine();
}

// Fires one timer per pass and searches again, since an action may add or cancel timers. From time
// 0, with a timer repeating each second and a single one at 2.5, advance(3) fires at 1, 2, 2.5 and
// 3. On equal due times the lower id goes first.
void HeadlessBackend::advance(double seconds)
{
    const double end = now_ + seconds;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        if (next == timers_.end())
            break;
        now_ = std::max(now_, next->second.due);
        const TimerId id = next->first;
        // Copied, and the map updated before the call, because the entry may be erased below or by
        // an action that cancels its own timer.
        auto fire = next->second.fire;
        if (next->second.repeats)
            next->second.due += next->second.interval;
        else
            timers_.erase(next);
        fire();
        (void)id;
    }
    now_ = end;
}

void HeadlessBackend::displayFrame()
{
    for (Window* w : windows_) {
        if (!w->isVisible() || !w->host().needsFrame())
            continue;
        w->render(1);
        ++framesPainted_;
    }
}

} // namespace kit
