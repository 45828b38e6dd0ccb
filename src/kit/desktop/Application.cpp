#include "kit/desktop/Application.hpp"

namespace kit {

Application::Application(std::unique_ptr<DesktopBackend> backend) : backend_(std::move(backend)) {}

Application::~Application()
{
    // Windows go before the backend whose peers show them.
    for (Window* w : registry_.all()) registry_.remove(w->number());
}

Window& Application::makeWindow(WindowDescriptor d, std::function<View()> root)
{
    if (!d.origin) {
        const auto screens = backend_->screens();
        const Rect screen = screens.empty() ? Rect{0, 0, 1600, 1000} : screens.front();
        const Size s{std::max(d.contentSize.width, d.minimumContentSize.width),
                     std::max(d.contentSize.height, d.minimumContentSize.height)};
        d.origin = Point{screen.x + std::max(0.0, (screen.width - s.width) / 2), screen.y + std::max(0.0, (screen.height - s.height) / 2)};
    }
    DesktopBackend* backend = backend_.get();
    auto w = std::make_unique<Window>(nextNumber_++, std::move(d), std::move(root), backend_->textEngine(),
                                      [backend] { return backend->uptime(); });
    Window& added = registry_.add(std::move(w));
    added.attach(backend_->makePeer(added));
    return added;
}

void Application::closeWindow(int number)
{
    if (Window* w = registry_.byNumber(number)) w->hide();
    registry_.remove(number);
}

DesktopBackend::TimerId Application::schedule(double interval, bool repeats, std::function<void()> fire)
{
    return backend_->scheduleTimer(interval, repeats, std::move(fire));
}

void Application::cancel(DesktopBackend::TimerId id) { backend_->cancelTimer(id); }

} // namespace kit
