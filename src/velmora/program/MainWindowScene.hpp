#pragma once

#include "kit/desktop/Application.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/Signal.hpp"
#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/shell/DashboardSlots.hpp"
#include "velmora/shell/DashboardView.hpp"

#include <memory>
#include <vector>

namespace kit {
class Defaults;
}

namespace velmora {

class AppModel;
class QuitController;
class MenuBarPreviewLight;

/// The one main window: identifier "world", titled "Sorelle" in the interface language, 1360 × 860 by
/// default and never smaller than 560 × 380, on the dark ground, with the dashboard as its content.
/// Closing it hides it and the program runs on; its frame is kept in the preferences and brought back
/// onto a screen at launch. The model's `isWindowVisible` follows whether the window can be seen.
class MainWindowScene {
  public:
    static constexpr const char* identifier = "world";
    static kit::WindowDescriptor descriptor();
    /// The window alone, without a model: the ground and the title.
    static kit::Window& open(kit::Application& application);

    struct Parts {
        /// The slots the round panels leave to others; the round panels fill the ones left empty.
        DashboardSlots slots;
        /// Shows its failure question on this window.
        QuitController* quit = nullptr;
        /// Keeps the frame; none: the frame is not kept.
        std::shared_ptr<kit::Defaults> frameStore;
        /// The clocks the rest actions hand the engine; the system's when empty.
        std::function<kit::Date()> wallNow;
        std::function<double()> uptime;
        /// The tray's light, which the settings sheet's preview row draws and plays; none: a resting one.
        std::shared_ptr<MenuBarPreviewLight> menuBarLight;
        /// The keepsake section of the settings sheet; none: the sheet leaves its place empty.
        std::function<kit::View()> keepsakeSettings;
        /// The keepsakes in the footprints sheet; none: the sheet leaves their place empty.
        std::function<kit::View()> keepsakeFootprints;
        /// The sea-words section of the settings sheet; none: the sheet leaves its place empty.
        std::function<kit::View()> seaWordsSettings;
        /// Told each time the window's root comes on screen.
        std::function<void()> appeared;
        /// The acceptance run holds the camera still.
        bool cameraPinnedByAcceptance = false;
        /// False: the owner shows the window once what it adds around the content (a menu bar) is in
        /// place, so the window appears once, at its final size.
        bool showsAtOnce = true;
    };

    MainWindowScene(kit::Application& application, AppModel& model, Parts parts);
    ~MainWindowScene();
    MainWindowScene(const MainWindowScene&) = delete;
    MainWindowScene& operator=(const MainWindowScene&) = delete;

    kit::Window& window() { return *window_; }
    DashboardView& dashboard() { return *dashboard_; }
    /// Shows the window again after a close or a minimise, raises it and gives it the keyboard.
    void bringToFront();
    /// Brings a frame that no screen shows back to the middle of the main screen: at launch and
    /// whenever the desktop announces a change of its screens or their areas for windows.
    void checkOnScreen();

  private:
    DashboardContext panelContext(const DashboardView::Environment& environment);
    void keepTitleInLanguage();
    void followVisibility();
    void keepFrame();

    kit::Application& application_;
    AppModel& model_;
    Parts parts_;
    kit::Window* window_ = nullptr;
    std::unique_ptr<DashboardView> dashboard_;
    std::vector<kit::Subscription> subscriptions_;
};

} // namespace velmora
