#pragma once

#include "kit/desktop/UnderlayInput.hpp"
#include "kit/desktop/UnderlayPresenter.hpp"
#include "kit/foundation/Signal.hpp"
#include "velmora/viewkit/DrawnPlanet.hpp"
#include "velmora/viewkit/MainWorldView.hpp"
#include "velmora/shell/WorldPictureStaging.hpp"
#include "velmora/world/view/DazirDrawablePool.hpp"
#include "velmora/world/view/DazirMetalView.hpp"
#include "velmora/world/frame/DazirRendererSource.hpp"
#include "velmora/world/view/WorldTimers.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {
class Application;
class Device;
class Texture;
class Window;
} // namespace kit

namespace velmora {

class AppModel;

// The ocean beneath the main window's interface: one ocean view fed by `MainWorldView`, re-evaluated on
// every model change and window change, taking the input the interface leaves (UnderlayInput), and handing
// each finished frame to `present`, which the platform shows beneath the interface.
class MainWindowWorld final : public kit::UnderlayInput, private DazirMetalView::Window {
  public:
    struct Services {
        kit::Application& application;
        kit::Window& window;
        AppModel& model;
        std::shared_ptr<kit::Device> device; // none: the failure text only
        DazirRendererSource& renderers;
        WorldTimers& timers;
        // Runs a job on a later turn of the main loop.
        std::function<void(std::function<void()>)> post;
        std::function<double()> backingScale;
        std::function<bool()> applicationActive;
        std::function<bool()> systemReduceMotion;
        // Shows finished frames beneath the interface, with the captions and notices over them.
        std::shared_ptr<kit::UnderlayPresenter> presenter;
        // Asks the platform for one paced update (the "display-link" driver).
        std::function<void()> requestUpdate;
        RenderPowerMonitor* monitor = nullptr;
        // Makes the view's GPU context current before a frame (other views of the process may use theirs).
        std::function<void()> beforeFrame;
        // What the view shows, read again on every refresh; none: the main window's bottom layer. The rest
        // cover gives the passive rest planet here.
        std::function<MainWorldView(AppModel& model, std::int64_t overviewToken)> describe;
        // The program's variables (the view's frame driver and telemetry switches).
        kit::Environment environment;
        // The drawn scale the view's first frames start at; unset, the whole window.
        std::optional<double> initialDrawnScale = std::nullopt;
    };

    explicit MainWindowWorld(Services services);
    ~MainWindowWorld() override;
    MainWindowWorld(const MainWindowWorld&) = delete;
    MainWindowWorld& operator=(const MainWindowWorld&) = delete;

    // Re-reads the model and the window into the view.
    void refresh();
    /// The program that owns this world is stopping, though the world itself may be kept (with its GPU
    /// objects) until the process ends: from here on nothing reaches the view, neither the model's or the
    /// window's changes nor a shared set that finishes loading later.
    void retire();
    // What lies over the world for the view as it stands, in window points (origin top left): the caption,
    // the boundary notice while the camera is blocked, the failure text.
    static kit::UnderlayOverlay overlayOf(const DazirMetalView& view);
    void displayLinkUpdate() { view_->displayLinkUpdate(); }
    /// Another window lies over the whole of this one (a rest cover over every screen): the world counts as
    /// hidden, draws nothing and lets go of its targets, its output textures and its read-back memory, which
    /// come back with the first frame after it is uncovered. The desktop does not say when a window is
    /// covered on X11, so the program says it.
    void setCovered(bool covered);
    bool isCovered() const { return covered_; }
    /// Bytes of read-back memory the world holds for its pictures, and how many output textures.
    std::size_t pictureBytes() const;
    int outputTextures() const { return drawables_ ? drawables_->heldCount() : 0; }
    DazirMetalView& view() { return *view_; }
    /// What the ocean view was last handed, which its renderer takes over (now or once it is made).
    const std::optional<DazirWorldView>& handed() const { return coordinator_->latest; }
    const std::shared_ptr<MainWorldView::Sound>& sound() const { return sound_; }
    const std::shared_ptr<MainWorldView::MenuContext>& menu() const { return menu_; }
    /// The planet in the last picture handed to the presenter, in the window's pixels as the window shows
    /// that picture; none before the first, or when its frame left no placement of the planet.
    std::optional<DrawnPlanet> shownPlanet() const;
    std::int64_t overviewToken = 0;

    // UnderlayInput.
    void pressed(bool secondary, double x, double y, int clickCount,
                 const kit::Modifiers& modifiers) override;
    void dragged(bool secondary, double x, double y, const kit::Modifiers& modifiers) override;
    void released(bool secondary, double x, double y, const kit::Modifiers& modifiers) override;
    void scrolled(double dx, double dy, bool precise, Phase phase, bool momentum) override;
    void magnified(double amount, Phase phase) override;
    bool keyDown(const kit::KeyEvent& event) override;
    bool keyUp(const kit::KeyEvent& event) override;
    void modifiersChanged(const kit::Modifiers& modifiers) override;
    void focusLost() override;

  private:
    // DazirMetalView::Window.
    bool isVisible() const override;
    bool isKey() const override;
    double backingScale() const override;
    bool hasSheet() const override;
    bool childWindowVisible() const override;
    void requestUpdate() override;

    DazirMetalView::PointerEvent pointer(double x, double y, int clickCount, const kit::Modifiers& m) const;
    DazirRenderer::FrameStatus drawFrame(DazirRenderer& renderer, const DazirMetalView::Drawable& drawable);
    // After a frame went to the GPU: a read-back of its picture into the drawable's memory, shown once the
    // GPU has finished it. False when none could be committed.
    bool readBack(DazirRenderer& renderer, const DazirMetalView::Drawable& drawable);
    void frameShown(int id, bool completed);
    void connectPresenter();
    void showOverlay();
    MainWorldView host() const;

    Services services_;
    std::shared_ptr<MainWorldView::Sound> sound_ = std::make_shared<MainWorldView::Sound>();
    std::shared_ptr<MainWorldView::MenuContext> menu_ = std::make_shared<MainWorldView::MenuContext>();
    std::unique_ptr<DazirDrawablePool> drawables_;
    // Each drawable's picture read back into memory, and when its frame was committed.
    struct Picture {
        WorldPictureStaging staging;
        double committedAt = 0;
        // A read-back into `rgba` is on its way: the pool hands a drawable out again when the size changes,
        // and the memory must not move under the render thread.
        bool pending = false;
        // The planet as the window shows this picture: its frame's placement through the cut and the scaling.
        std::optional<DrawnPlanet> planet;
    };
    std::array<Picture, DazirDrawablePool::capacity> pictures_;
    double lastShownAt_ = 0;
    // The planet of the picture last shown, read by the main loop while a frame may complete elsewhere.
    mutable std::mutex shownMutex_;
    std::optional<DrawnPlanet> shownPlanet_;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator_ =
        std::make_shared<DazirWorldView::Coordinator>();
    std::shared_ptr<DazirMetalView> view_;
    kit::Subscription modelSubscription_;
    kit::Subscription windowSubscription_;
    bool refreshing_ = false;
    bool covered_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

DazirMetalView::Modifiers toViewModifiers(const kit::Modifiers& modifiers);

} // namespace velmora
