#include "velmora/shell/MainWindowWorld.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/world/view/DazirFrameEntry.hpp"

#include <algorithm>
#include <limits>

namespace velmora {
namespace {

DazirMetalView::Phase toViewPhase(kit::UnderlayInput::Phase phase)
{
    switch (phase) {
    case kit::UnderlayInput::Phase::began:
        return DazirMetalView::Phase::began;
    case kit::UnderlayInput::Phase::changed:
        return DazirMetalView::Phase::changed;
    case kit::UnderlayInput::Phase::ended:
        return DazirMetalView::Phase::ended;
    case kit::UnderlayInput::Phase::cancelled:
        return DazirMetalView::Phase::cancelled;
    case kit::UnderlayInput::Phase::none:
        break;
    }
    return DazirMetalView::Phase::none;
}

} // namespace

DazirMetalView::Modifiers toViewModifiers(const kit::Modifiers& modifiers)
{
    DazirMetalView::Modifiers m;
    m.shift = modifiers.shift;
    m.command = modifiers.command;
    m.option = modifiers.option;
    m.control = modifiers.control;
    return m;
}

MainWindowWorld::MainWindowWorld(Services services) : services_(std::move(services))
{
    DazirMetalView::Services viewServices;
    viewServices.device = services_.device;
    viewServices.timers = &services_.timers;
    viewServices.post = services_.post;
    if (services_.device) {
        drawables_ = std::make_unique<DazirDrawablePool>(services_.device);
        viewServices.drawables = drawables_.get();
    }
    viewServices.drawFrame = [this](DazirRenderer& renderer, const DazirMetalView::Drawable& drawable) {
        return drawFrame(renderer, drawable);
    };
    viewServices.monitor = services_.monitor;
    // A frame is shown once the GPU has finished it, which here is later than the routine's return: its time
    // comes from there.
    viewServices.reportsFrameTimes = static_cast<bool>(services_.presenter);
    viewServices.environment = services_.environment;
    viewServices.initialDrawnScale = services_.initialDrawnScale;

    view_ = host().body().makeView(std::move(viewServices), services_.renderers, coordinator_);
    const kit::Size size = services_.window.contentSize();
    view_->setBounds(size.width, size.height);
    connectPresenter();
    view_->moveToWindow(this);

    // The model announces before it changes; the view reads the new values on the next turn.
    modelSubscription_ = services_.model.willChange.subscribe([this] {
        if (refreshing_) {
            return;
        }
        refreshing_ = true;
        // The job may run after the world is gone (the program ends with a refresh pending).
        services_.post([this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) {
                return;
            }
            refreshing_ = false;
            refresh();
        });
    });
    windowSubscription_ = services_.application.windowsChanged.subscribe([this] {
        const kit::Size content = services_.window.contentSize();
        view_->setBounds(content.width, content.height);
        view_->windowStateChanged();
        showOverlay();
    });
}

void MainWindowWorld::connectPresenter()
{
    const std::shared_ptr<kit::UnderlayPresenter> presenter = services_.presenter;
    if (!presenter) {
        return;
    }
    view_->measureCaption = [presenter](const std::string& text) {
        const kit::Size size = presenter->measureCaption(text);
        return std::pair<double, double>{size.width, size.height};
    };
    view_->onOverlayChanged = [this] { showOverlay(); };
    view_->onFadeIn = [presenter](double delay, double duration) { presenter->fadeIn(delay, duration); };
    view_->onFocusAcknowledged = [this](DazirMetalView::Point p) {
        services_.presenter->acknowledge({p.x, view_->boundsHeight() - p.y});
    };
    presenter->describe(view_->accessibilityLabel());
    showOverlay();
}

void MainWindowWorld::showOverlay()
{
    if (services_.presenter) {
        services_.presenter->showOverlay(overlayOf(*view_));
    }
}

MainWindowWorld::~MainWindowWorld()
{
    // Pictures still being drawn come back as failures now, while the memory they land in is here.
    if (const auto renderer = view_->renderer()) {
        renderer->stopRendering(std::numeric_limits<double>::infinity());
    }
    modelSubscription_.reset();
    windowSubscription_.reset();
    DazirWorldView::dismantle(*view_, *coordinator_);
    view_->moveToWindow(nullptr);
}

void MainWindowWorld::retire()
{
    modelSubscription_.reset();
    windowSubscription_.reset();
    alive_.reset(); // a refresh already posted finds the world gone
    DazirWorldView::retire(*view_, *coordinator_);
}

void MainWindowWorld::refresh()
{
    host().body().update(*view_, *coordinator_);
    if (services_.presenter) {
        services_.presenter->describe(view_->accessibilityLabel()); // follows the instrument and the language
    }
}

MainWorldView MainWindowWorld::host() const
{
    MainWorldView host = services_.describe
                             ? services_.describe(services_.model, overviewToken)
                             : MainWorldView::mainWindow(services_.model, overviewToken, true, true);
    host.sound = sound_;
    host.menu = menu_;
    host.systemReduceMotion = services_.systemReduceMotion && services_.systemReduceMotion();
    return host;
}

DazirRenderer::FrameStatus MainWindowWorld::drawFrame(DazirRenderer& renderer,
                                                      const DazirMetalView::Drawable& drawable)
{
    if (services_.beforeFrame) {
        services_.beforeFrame();
    }
    // A frame the routine skipped (unchanged, throttled, no drawable) leaves the picture on screen as it is.
    const DazirRenderer::FrameStatus status = DazirFrameEntry::draw(renderer, *view_, drawable);
    const bool drawn = status == DazirRenderer::FrameStatus::submitted;
    if (drawn && drawable.texture && services_.presenter && readBack(renderer, drawable)) {
        return status; // the drawable stays busy until its picture is shown
    }
    if (drawables_) {
        drawables_->finished(drawable.id);
    }
    return status;
}

bool MainWindowWorld::readBack(DazirRenderer& renderer, const DazirMetalView::Drawable& drawable)
{
    if (drawable.id < 0 || drawable.id >= DazirDrawablePool::capacity || !renderer.queue()) {
        return false;
    }
    const kit::UnderlayPresenter::PixelSize window = services_.presenter->framePixels();
    if (window.width == 0 || window.height == 0 || !drawable.texture) {
        return false;
    }
    Picture& picture = pictures_[static_cast<std::size_t>(drawable.id)];
    if (picture.pending) {
        return false;
    }
    const WorldPictureStaging::Size size = WorldPictureStaging::readBackSize(
        {drawable.texture->width(), drawable.texture->height()}, {window.width, window.height});
    if (size.width == 0 || size.height == 0) {
        return false;
    }
    std::byte* pixels = picture.staging.prepare(size);
    picture.committedAt = services_.timers.uptime();
    // The planet as the window shows it: the drawable's middle cut to the window's shape, scaled to its
    // pixels (the read-back cuts the same middle; the window stretches it the rest of the way).
    picture.planet.reset();
    if (const auto& placed = renderer.framePlacement) {
        if (const auto drawn =
                DrawnPlanet::of(placed->viewProjection, placed->model, placed->width, placed->height)) {
            picture.planet = drawn->filling(window.width, window.height);
        }
    }
    const std::shared_ptr<kit::CommandBuffer> buffer = renderer.queue()->makeCommandBuffer();
    try {
        kit::BlitCommandEncoder blit = buffer->makeBlitCommandEncoder("World picture read-back");
        blit.readBack(drawable.texture, size.width, size.height, pixels, std::size_t{size.width} * 4);
        blit.endEncoding();
        // Two words: small enough for the handler to need no allocation.
        buffer->addCompletedHandler([this, id = drawable.id](const kit::CommandBuffer& done) {
            frameShown(id, done.status() == kit::CommandBuffer::Status::completed);
        });
        picture.pending = true;
        buffer->commit();
    } catch (const std::exception&) {
        picture.pending = false;
        return false;
    }
    return true;
}

void MainWindowWorld::frameShown(int id, bool completed)
{
    Picture& picture = pictures_[static_cast<std::size_t>(id)];
    picture.pending = false;
    if (completed && services_.presenter) {
        const WorldPictureStaging::Size size = picture.staging.size();
        services_.presenter->present(picture.staging.data(), size.width, size.height,
                                     std::size_t{size.width} * 4);
        {
            const std::lock_guard lock(shownMutex_);
            shownPlanet_ = picture.planet;
        }
        // The frame's time is what the render thread spent on it: from its commit, or from the previous
        // picture when it waited behind that one.
        const double now = services_.timers.uptime();
        view_->frameFinished(now - std::max(picture.committedAt, lastShownAt_));
        lastShownAt_ = now;
    }
    if (covered_) {
        picture.staging.release(); // a read-back that was on its way when the cover came
    }
    if (drawables_) {
        drawables_->finished(id);
    }
}

std::optional<DrawnPlanet> MainWindowWorld::shownPlanet() const
{
    const std::lock_guard lock(shownMutex_);
    return shownPlanet_;
}

bool MainWindowWorld::isVisible() const
{
    const kit::Window& w = services_.window;
    const bool active = !services_.applicationActive || services_.applicationActive();
    return active && !covered_ && w.isVisible() && !w.isMinimized() && !w.isOccluded();
}

void MainWindowWorld::setCovered(bool covered)
{
    if (covered == covered_) {
        return;
    }
    covered_ = covered;
    // Hidden, the view stops its frames; with a rest cover counted it releases its scene targets at once.
    view_->windowStateChanged();
    if (!covered_) {
        return;
    }
    if (drawables_) {
        drawables_->release();
    }
    // A picture still being read back is left to land; the window keeps showing the last one it was given.
    for (Picture& picture : pictures_) {
        if (!picture.pending) {
            picture.staging.release();
        }
    }
}

std::size_t MainWindowWorld::pictureBytes() const
{
    std::size_t bytes = 0;
    for (const Picture& picture : pictures_) {
        bytes += picture.staging.heldBytes();
    }
    return bytes;
}

bool MainWindowWorld::isKey() const
{
    return services_.window.isKey();
}

double MainWindowWorld::backingScale() const
{
    return services_.backingScale ? services_.backingScale() : 1;
}

bool MainWindowWorld::hasSheet() const
{
    for (const kit::Window* child : services_.application.registry().children(services_.window.number())) {
        if (child->kind() == kit::WindowKind::sheet && child->isVisible()) {
            return true;
        }
    }
    return false;
}

bool MainWindowWorld::childWindowVisible() const
{
    for (const kit::Window* child : services_.application.registry().children(services_.window.number())) {
        if (child->kind() != kit::WindowKind::sheet && child->isVisible()) {
            return true;
        }
    }
    return false;
}

void MainWindowWorld::requestUpdate()
{
    if (services_.requestUpdate) {
        services_.requestUpdate();
    }
}

// Input: window points (y down) become the view's points (y up).

DazirMetalView::PointerEvent MainWindowWorld::pointer(double x, double y, int clickCount,
                                                      const kit::Modifiers& m) const
{
    return {{x, view_->boundsHeight() - y}, clickCount, toViewModifiers(m)};
}

void MainWindowWorld::pressed(bool secondary, double x, double y, int clickCount,
                              const kit::Modifiers& modifiers)
{
    if (secondary) {
        view_->rightMouseDown(pointer(x, y, clickCount, modifiers));
    } else {
        view_->mouseDown(pointer(x, y, clickCount, modifiers));
    }
}

void MainWindowWorld::dragged(bool secondary, double x, double y, const kit::Modifiers& modifiers)
{
    if (secondary) {
        view_->rightMouseDragged(pointer(x, y, 1, modifiers));
    } else {
        view_->mouseDragged(pointer(x, y, 1, modifiers));
    }
}

void MainWindowWorld::released(bool secondary, double x, double y, const kit::Modifiers& modifiers)
{
    if (secondary) {
        view_->rightMouseUp(pointer(x, y, 1, modifiers));
    } else {
        view_->mouseUp(pointer(x, y, 1, modifiers));
    }
}

void MainWindowWorld::scrolled(double dx, double dy, bool precise, Phase phase, bool momentum)
{
    view_->scrollWheel({dx, dy, precise, toViewPhase(phase), momentum});
}

void MainWindowWorld::magnified(double amount, Phase phase)
{
    view_->magnify({amount, toViewPhase(phase)});
}

bool MainWindowWorld::keyDown(const kit::KeyEvent& event)
{
    if (!event.keyCode) {
        return false;
    }
    const DazirMetalView::KeyEvent key{*event.keyCode, event.isRepeat, toViewModifiers(event.modifiers)};
    return view_->overviewShortcut(key) || view_->keyDown(key);
}

bool MainWindowWorld::keyUp(const kit::KeyEvent& event)
{
    if (!event.keyCode) {
        return false;
    }
    return view_->keyUp({*event.keyCode, false, toViewModifiers(event.modifiers)});
}

void MainWindowWorld::modifiersChanged(const kit::Modifiers& modifiers)
{
    view_->flagsChanged(toViewModifiers(modifiers));
}

void MainWindowWorld::focusLost()
{
    view_->resignFirstResponder();
    view_->windowResignedKey();
}

} // namespace velmora
