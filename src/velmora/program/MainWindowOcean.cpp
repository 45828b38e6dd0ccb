#include "velmora/program/MainWindowOcean.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/PowerStatus.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"
#include "velmora/program/FirstWorldPictureWatch.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedRegistry.hpp"
#include "velmora/world/frame/DazirSharedRendererSource.hpp"
#include "velmora/world/view/RenderPowerMonitor.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace velmora {
namespace {

const kit::Log& log()
{
    static const kit::Log instance("org.sorelle.velmora", "application");
    return instance;
}

/// How long a rest cover's end waits for the render thread's current pass.
constexpr double renderThreadStopSeconds = 5;
/// How long quitting waits, in all, for the GPU's last work (the render thread's pass under way, then the
/// share group's worker): past it the process ends beside work whose pictures nobody will see.
constexpr double gpuQuitSeconds = 0.5;

/// A share group whose worker was still busy at quit: never destroyed (that would wait for the worker), so
/// it goes with the process. Reachable from a static, so a leak checker sees it as still reachable.
void keepUntilTheProcessEnds(std::shared_ptr<kit::GpuShareGroup> group)
{
    static auto* const kept = new std::vector<std::shared_ptr<kit::GpuShareGroup>>();
    kept->push_back(std::move(group));
}

/// Without a GPU the ocean view only shows why.
struct NoRenderers final : DazirRendererSource {
    std::optional<Maker> cached() override { return std::nullopt; }
    void load(Completion completion) override { completion(nullptr, std::string()); }
};

} // namespace

MainWindowOcean::MainWindowOcean(const SorelleServices& services, kit::Window& window, AppModel& model,
                                 DazirFrameTelemetry* telemetry)
    : timers_(*services.application), renderers_(std::make_unique<NoRenderers>()),
      application_(*services.application), model_(model), presenterFor_(services.underlayPresenter),
      updatesFor_(services.updateRequests), backingScale_(services.backingScale),
      environment_(services.environment)
{
    kit::Application& application = *services.application;
    const std::function<bool()> active =
        services.applicationActive ? services.applicationActive : std::function<bool()>([] { return true; });
    std::shared_ptr<kit::PowerStatus> power;
    if (services.powerStatus) {
        power = services.powerStatus();
    }
    RenderPowerMonitor::installShared(std::make_shared<RenderPowerMonitor>(
        RenderPowerMonitor::Services{power, services.systemEvents.get(), &model.defaults(), &timers_}));
    DazirSharedRegistry::setApplicationHooks(
        [&application](double delay, std::function<void()> job) { application.schedule(delay, false, job); },
        active);
    try {
        if (services.gpu) {
            group_ = services.gpu();
        }
        if (group_) {
            context_ = group_->makeContext();
            device_ = kit::Device::makeOpenGL(context_);
        }
    } catch (const std::exception& error) {
        log().error(std::string("no GPU for the ocean: ") + error.what());
    }
    if (group_) {
        renderers_ = std::make_unique<DazirSharedRendererSource>(group_, DazirSharedRegistry::shared(),
                                                                 services.environment, telemetry);
        // The cover's world draws on the main world's render thread rather than a context of its own, whose
        // programs a software rasteriser would compile all over again (about 60 MB while the cover shows,
        // and seconds before its first picture); the main world draws nothing while it is covered.
        coverRenderers_ = std::make_unique<DazirSharedRendererSource>(
            group_, DazirSharedRegistry::shared(), services.environment, telemetry,
            [this]() -> std::shared_ptr<kit::RenderThread> {
                const auto renderer = world_ ? world_->view().renderer() : nullptr;
                return renderer ? renderer->sharedRenderThread() : nullptr;
            });
    }
    if (services.updateRequests) {
        updates_ = services.updateRequests(window, [this] {
            if (world_) {
                if (const auto renderer = world_->view().renderer()) {
                    MenuPlanetCardFeed::join(*renderer, world_->menu());
                }
                world_->displayLinkUpdate();
            }
        });
    }
    const std::shared_ptr<kit::DesktopSettings> desktopSettings = services.desktopSettings;
    systemReduceMotion_ = [desktopSettings] {
        return desktopSettings && kit::reduceMotionFrom(*desktopSettings);
    };
    const auto backingScale = services.backingScale;
    world_ = std::make_unique<MainWindowWorld>(MainWindowWorld::Services{
        application, window, model, device_, *renderers_, timers_,
        [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); },
        [&window, backingScale] { return backingScale ? backingScale(window) : 1.0; }, active,
        systemReduceMotion_, services.underlayPresenter ? services.underlayPresenter(window) : nullptr,
        updates_.request ? updates_.request : std::function<void()>([] {}), nullptr,
        [this] {
            if (context_) {
                context_->makeCurrent();
            }
        },
        nullptr, environment_});
    if (services.underlayInput) {
        input_ = services.underlayInput(window, *world_);
    }
}

/// The world beneath a rest cover and what drives it. The paced updates are made first, so they outlive the
/// world that asks for them.
struct MainWindowOcean::RestCover {
    SorelleServices::UpdateRequests updates;
    std::unique_ptr<MainWindowWorld> world;
    // The rest planet's own zoom: the cover offers no way to change it.
    double zoom = 0;
    std::shared_ptr<std::atomic<bool>> shown = std::make_shared<std::atomic<bool>>(false);
    // Uncovers the main window's world once this one has stopped.
    std::function<void()> uncover;

    ~RestCover()
    {
        stop(renderThreadStopSeconds);
        if (uncover) {
            uncover();
        }
    }
    // No more frames: the world's drivers end and its render thread finishes the pass it is running, within
    // `seconds`. False when the render thread was still running at the bound.
    bool stop(double seconds)
    {
        if (!world || stopped) {
            return true;
        }
        stopped = true;
        world->retire();
        const auto renderer = world->view().renderer();
        return !renderer || renderer->stopRendering(seconds);
    }
    bool stopped = false;
};

std::shared_ptr<void> MainWindowOcean::restWorld(kit::Window& cover)
{
    if (stopped_ || !group_ || !device_ || !presenterFor_) {
        return nullptr;
    }
    std::shared_ptr<kit::UnderlayPresenter> beneath = presenterFor_(cover);
    if (!beneath) {
        return nullptr;
    }
    auto made = std::make_shared<RestCover>();
    RestCover* raw = made.get();
    const std::shared_ptr<MainWorldView::MenuContext> menu = world_->menu();
    if (updatesFor_) {
        // The tray's card keeps following the live world while the cover's renderer is the one drawing.
        raw->updates = updatesFor_(cover, [raw, menu] {
            if (raw->world) {
                if (const auto renderer = raw->world->view().renderer()) {
                    MenuPlanetCardFeed::join(*renderer, menu);
                }
                raw->world->displayLinkUpdate();
            }
        });
    }
    auto presenter = std::make_shared<FirstWorldPictureWatch>(
        std::move(beneath), raw->shown, [] { log().info("rest cover: the world's first picture is shown"); });
    const auto backingScale = backingScale_;
    const std::function<bool()> always = [] { return true; };
    MainWindowWorld::Services services{
        application_, cover, model_, device_, coverRenderers_ ? *coverRenderers_ : *renderers_, timers_,
        [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); },
        [&cover, backingScale] { return backingScale ? backingScale(cover) : 1.0; },
        // The cover lies over every application, whichever has the keyboard.
        always, systemReduceMotion_, presenter,
        raw->updates.request ? raw->updates.request : std::function<void()>([] {}), nullptr,
        [this] {
            if (context_) {
                context_->makeCurrent();
            }
        },
        [raw](AppModel& model, std::int64_t) {
            return MainWorldView::restPlanet(
                model, {[raw] { return raw->zoom; }, [raw](double value) { raw->zoom = value; }});
        },
        environment_};
    startAtTheMainWorldsScale(services);
    raw->world = std::make_unique<MainWindowWorld>(std::move(services));
    // The cover lies over every screen: beneath it the main window's world would go on drawing a picture
    // nobody sees and keep a second set of targets the cover's world has its own of.
    coverMainWorld(*raw);
    log().info("rest cover: the world is set beneath the cover");
    restCover_ = made;
    return made;
}

void MainWindowOcean::coverMainWorld(RestCover& cover)
{
    ++covers_;
    world_->setCovered(true);
    cover.uncover = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock() && --covers_ == 0 && !stopped_) {
            // The cover's world has stopped: what the driver compiled for it on the shared thread goes
            // before the main world draws again, instead of staying for the rest of the day.
            renewWorldContext();
            world_->setCovered(false);
        }
    };
}

void MainWindowOcean::startAtTheMainWorldsScale(MainWindowWorld::Services& cover) const
{
    // The cover's world draws on the same device as the main window's, which has found the scale its frames
    // keep up at: the cover starts there instead of from the whole screen, so its first frames neither take
    // the longest nor make (and leave behind in the allocator) a full-size set of targets per step down.
    cover.initialDrawnScale = world_->view().drawnScale();
}

bool MainWindowOcean::restWorldShown() const
{
    const auto cover = restCover_.lock();
    return cover && !cover->stopped && cover->shown->load();
}

std::optional<DrawnPlanet> MainWindowOcean::restWorldPlanet() const
{
    const auto cover = restCover_.lock();
    return cover && !cover->stopped && cover->world ? cover->world->shownPlanet() : std::nullopt;
}

void MainWindowOcean::renewWorldContext()
{
    const auto renderer = world_ ? world_->view().renderer() : nullptr;
    if (renderer && renderer->sharedRenderThread()) {
        renderer->sharedRenderThread()->renewContext();
    }
}

const kit::RenderThread* MainWindowOcean::restWorldRenderThread() const
{
    const auto cover = restCover_.lock();
    const auto renderer = cover && cover->world ? cover->world->view().renderer() : nullptr;
    return renderer ? renderer->renderThread() : nullptr;
}

MainWindowOcean::~MainWindowOcean()
{
    stop();
}

void MainWindowOcean::stop(const kit::UptimeClock* clock)
{
    if (stopped_) {
        return;
    }
    stopped_ = true;
    const auto now = [clock] { return clock ? clock->uptime() : 0.0; };
    const double began = now();
    // The waits below are for real threads, so their bound is on the steady clock they wait by.
    const auto gpuDeadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(gpuQuitSeconds);
    const auto left = [gpuDeadline] {
        return std::max(
            0.0, std::chrono::duration<double>(gpuDeadline - std::chrono::steady_clock::now()).count());
    };
    // The render threads end after the pass they are running; the frames queued behind it are left out
    // (nobody will see them). Quitting never waits for a whole frame (seconds on a software rasteriser),
    // nor past the bound for the pass under way.
    bool rendererEnded = true;
    if (const auto cover = restCover_.lock()) {
        rendererEnded = cover->stop(left());
    }
    if (const auto renderer = world_->view().renderer(); renderer && !renderer->stopRendering(left())) {
        rendererEnded = false;
    }
    if (!rendererEnded) {
        leftGpuWork_ = true;
        log().notice(
            "the ocean's render thread is still in its pass at the quit's bound; the process ends beside it");
    }
    const double rendered = now();
    input_.reset();
    // The world may outlive the program (an ocean with a GPU is kept to the process's end): a shared set
    // still building, or a model change already posted, must not reach it once the application is gone.
    world_->retire();
    RenderPowerMonitor::installShared(nullptr);
    // The shared set may still be building on the group's worker: the stop waits for it within what is left
    // of the bound (none once a render thread is left running: the process ends beside both anyway), and a
    // worker still busy past it is left to end with the process (its group never torn down under it).
    if (group_) {
        auto idle = std::make_shared<std::promise<void>>();
        std::future<void> done = idle->get_future();
        group_->submit([](kit::Device&) {}, [idle](std::exception_ptr) { idle->set_value(); });
        const double wait = leftGpuWork_ ? 0.0 : left();
        if (done.wait_for(std::chrono::duration<double>(wait)) != std::future_status::ready) {
            if (!leftGpuWork_) {
                log().error("the GPU share group's worker did not finish within its bound; the process ends "
                            "beside it");
            }
            leftGpuWork_ = true;
            keepUntilTheProcessEnds(group_);
        }
    }
    const double workerDone = now();
    // The main context's last commands finish before the process ends, so the driver's threads do not work
    // for it at the exit; a GPU already past its bound is not asked again.
    if (device_ && !leftGpuWork_) {
        if (context_) {
            context_->makeCurrent();
        }
        const std::shared_ptr<kit::CommandBuffer> fence = device_->makeCommandQueue()->makeCommandBuffer();
        fence->commit();
        fence->waitUntilCompleted();
    }
    const auto ms = [](double from, double to) { return std::to_string(std::lround((to - from) * 1000)); };
    log().info("ocean stopped: render thread " + ms(began, rendered) + " ms, GPU worker " +
               ms(rendered, workerDone) + " ms, fence " + ms(workerDone, now()) + " ms" +
               (leftGpuWork_ ? ", GPU work left running" : ""));
}

} // namespace velmora
