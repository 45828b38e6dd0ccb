#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "velmora/shell/DashboardSlots.hpp"
#include "velmora/shell/DashboardState.hpp"
#include "velmora/shell/PointerClock.hpp"
#include "velmora/shell/RestOverlayConfiguration.hpp"
#include "velmora/shell/ShellChrome.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class QuitController;

/// The root of the main window: the world under the chrome, the layers and overlays in their order, the
/// sheets and the storage alert, and the reactions that keep the window's own state in step with the
/// model. Its state lives here for as long as the window's tree does; `changed` tells the window to
/// evaluate the root again.
class DashboardView {
  public:
    struct Environment {
        std::function<kit::Date()> wallNow;
        /// Monotonic seconds: the pointer's idle check and the engine's rest rules.
        std::function<double()> uptime;
        /// Runs `job` once after `seconds` on the main loop.
        std::function<void(double seconds, std::function<void()> job)> after;
        /// The system's reduce-motion setting.
        std::function<bool()> systemReduceMotion;
        /// The window the root is shown in (its cards close on Escape typed there); 0 for any.
        int windowNumber = 0;
        /// Told each time the root comes on screen, after the window has settled its own state.
        std::function<void()> appeared;
        /// The acceptance run holds the camera still, whatever the tools panel says.
        bool cameraPinnedByAcceptance = false;
    };

    DashboardView(AppModel& model, DashboardSlots slots, Environment environment);
    ~DashboardView();
    DashboardView(const DashboardView&) = delete;
    DashboardView& operator=(const DashboardView&) = delete;

    kit::Signal<> changed;

    /// The whole root, evaluated afresh each time the window asks.
    kit::View body();
    ShellChrome chrome() const;
    kit::View shell(const ShellChrome& chrome);
    RestOverlayConfiguration restOverlay(const ShellChrome& chrome);

    const DashboardState& state() const { return state_; }
    /// What fills each place of the window, as the window holds it.
    const DashboardSlots& slots() const { return slots_; }
    AppModel& model() { return model_; }
    bool isWorking() const;
    /// How chrome changes animate: an ease-out of 0.25 s, or not at all under reduced motion.
    std::optional<kit::Animation> chromeAnimation() const;

    // Pointer and panel controls.
    void pointerMoved(std::optional<kit::Point> location);
    void expandPanel();
    void collapsePanel();
    void setWindowSize(kit::Size size);
    void setToolsOpen(bool open);
    void setEegOpen(bool open);
    void setShowCameraHelp(bool open);
    void setWorldSourceExplanation(std::optional<std::string> text);
    void setCameraPinned(bool pinned);
    void setShellFocused(bool focused);
    void setToolsButtonFocused(bool focused);
    void showCameraOverview();
    void setResetStep(int step);
    void setTaskDraft(std::string draft);
    void setShowStorageAlert(bool shown);
    /// The system's reduce-motion setting as the window's environment reports it.
    bool systemReduceMotion() const;
    /// Told by the gift card presenter and the collection controller whenever they publish.
    void giftCardShown(bool shown);
    void collectionOpened(bool open);
    /// The first showing of the window's content.
    void appeared();
    /// The quit alert rides on this window (a failed final save).
    void attachQuitController(QuitController* controller) { quit_ = controller; }

  private:
    void mutate(const std::function<void(DashboardState&)>& change);
    void setCornerPanel(bool DashboardState::*flag, bool open, void (*opened)(DashboardState&));
    void observeModel();
    void startIdleCheck();
    void checkIdle();
    bool reduceMotion() const;
    DashboardSlotContext context(const ShellChrome& chrome);
    kit::View slot(const DashboardSlot& filler, const ShellChrome& chrome);

    // The layers (DashboardView+Layers.cpp).
    kit::View baseStack(const ShellChrome& chrome);
    kit::View overlays(kit::View base, const ShellChrome& chrome);
    kit::View readingScrim() const;
    kit::View previewBanner(const ShellChrome& chrome) const;
    kit::View toastLayer() const;
    kit::View worldCards();
    kit::View windowSizeReader();
    // The chrome (DashboardView+Shell.cpp).
    kit::View topSlot(const ShellChrome& chrome);
    kit::View middleSlot(const ShellChrome& chrome);
    kit::View sessionColumn(const ShellChrome& chrome);
    // Sheets and alerts (DashboardView+Sheets.cpp).
    kit::View attachSheets(kit::View root, const ShellChrome& chrome);
    kit::View attachStorageAlert(kit::View root);
    kit::View attachQuitAlert(kit::View root);
    // The headband lab sheet (DashboardView+Lab.cpp).
    kit::View attachMuseLabSheet(kit::View root, const ShellChrome& chrome);
    // Rest actions (DashboardView+Rest.cpp).
    void endRestEarly();
    void postponeRest();

    AppModel& model_;
    DashboardSlots slots_;
    Environment environment_;
    DashboardState state_;
    std::shared_ptr<PointerClock> pointerClock_ = std::make_shared<PointerClock>();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<kit::Subscription> subscriptions_;
    tessavin::SessionPhase lastPhase_;
    bool lastHideInterface_ = false;
    bool lastShowLab_ = false;
    bool lastSessionSheet_ = false;
    std::optional<std::string> lastStorageError_;
    QuitController* quit_ = nullptr;
};

} // namespace velmora
