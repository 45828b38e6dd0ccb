#pragma once

#include "velmora/program/SorelleServices.hpp"
#include "velmora/viewkit/DrawnPlanet.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/world/view/ApplicationWorldTimers.hpp"
#include "velmora/world/frame/DazirRendererSource.hpp"

#include <memory>
#include <optional>

namespace kit {
class Application;
class Device;
class GpuContext;
class GpuShareGroup;
class RenderThread;
class SystemEventSource;
class Window;
} // namespace kit

namespace velmora {

class AppModel;
class DazirFrameTelemetry;
class MainWindowWorld;

/// The ocean beneath the main window's interface: the process's power monitor, the GPU share group whose
/// shared set every ocean view borrows, and the main window's ocean view with its input and presenter.
/// Without a GPU the view only says why.
class MainWindowOcean {
  public:
    /// `telemetry`: the program's frame recorder, which every renderer of the ocean writes to; none: none.
    MainWindowOcean(const SorelleServices& services, kit::Window& window, AppModel& model,
                    DazirFrameTelemetry* telemetry);
    ~MainWindowOcean();
    MainWindowOcean(const MainWindowOcean&) = delete;
    MainWindowOcean& operator=(const MainWindowOcean&) = delete;

    MainWindowWorld& world() { return *world_; }
    bool hasGpu() const { return group_ != nullptr; }
    /// The passive rest planet beneath `cover`'s interface, on the same GPU, shared set and world feed as
    /// the main window's ocean, for as long as the handle lives (drop it before the window goes). None
    /// without a GPU or a way to show pictures beneath a window: the cover keeps its plain ground.
    std::shared_ptr<void> restWorld(kit::Window& cover);
    /// Whether a rest cover gets a world beneath it (a GPU and a way to show pictures beneath a window).
    bool showsRestWorlds() const { return !stopped_ && group_ && device_ && presenterFor_; }
    /// A rest cover's world is set and has shown a picture.
    bool restWorldShown() const;
    /// The planet in the last picture a rest cover's world showed, in that picture's pixels.
    std::optional<DrawnPlanet> restWorldPlanet() const;
    /// The main world's render thread lets go of its context, with all the driver compiled there for
    /// drawing that has gone (a rest cover's world, a surface's), once what it was given has been drawn,
    /// and draws on in a new one: the world's next frames make again only what they need.
    void renewWorldContext();
    /// The render thread a rest cover's world draws on; none without one (or without a cover).
    const kit::RenderThread* restWorldRenderThread() const;
    /// Before the application goes: no input, no frames, and the power monitor (whose timers are the
    /// application's) back to the inert default. Waits for the GPU's last work, within a bound; `clock`
    /// times the parts for the log.
    void stop(const kit::UptimeClock* clock = nullptr);
    /// GPU work went on past its bound at the stop: the driver's threads still use the process's GPU objects,
    /// so the process ends without tearing them down.
    bool leftGpuWork() const { return leftGpuWork_; }

  private:
    void startAtTheMainWorldsScale(MainWindowWorld::Services& cover) const;
    struct RestCover;
    // The main window's world stops and lets go of its targets until the cover's world goes.
    void coverMainWorld(RestCover& cover);

    ApplicationWorldTimers timers_;
    std::shared_ptr<kit::GpuShareGroup> group_;
    std::shared_ptr<kit::GpuContext> context_;
    std::unique_ptr<DazirRendererSource> renderers_;
    // A rest cover's renderers: on the main world's render thread, which stands still beneath the cover.
    std::unique_ptr<DazirRendererSource> coverRenderers_;
    std::shared_ptr<kit::Device> device_;
    std::unique_ptr<MainWindowWorld> world_;
    // The world beneath a rest cover while one shows; the cover's panels own it.
    std::weak_ptr<RestCover> restCover_;
    std::shared_ptr<void> input_;
    SorelleServices::UpdateRequests updates_;
    // What a rest cover's world is made with, kept from the program's services.
    kit::Application& application_;
    AppModel& model_;
    decltype(SorelleServices::underlayPresenter) presenterFor_;
    decltype(SorelleServices::updateRequests) updatesFor_;
    decltype(SorelleServices::backingScale) backingScale_;
    kit::Environment environment_;
    std::function<bool()> systemReduceMotion_;
    bool stopped_ = false;
    bool leftGpuWork_ = false;
    // Rest covers whose world lies over the main window's; the cover's world ends after this object at
    // times (the panels own it), so it finds out through `alive_`.
    int covers_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace velmora
