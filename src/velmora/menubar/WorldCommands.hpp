#pragma once

#include "kit/desktop/MainMenu.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Signal.hpp"
#include "kit/ui/Input.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kit {
class Workspace;
}

namespace velmora {

class AppModel;
class WorldCommandState;

/// The application's own main-menu commands: about, settings, hiding and quitting in the application
/// menu (which the standard menus lay out), the phase menu "专注与休息" and the language menu. Titles and
/// enablement follow the command state and the language; the phase actions that open something in the
/// main window go through the sheet gate. The desktop only shows shortcut text, so the keys come here
/// from the window's key monitor.
class WorldCommands {
  public:
    struct Environment {
        std::shared_ptr<AppModel> model;
        WorldCommandState* state = nullptr;
        kit::MainMenu* menu = nullptr;
        std::shared_ptr<const kit::WallClock> wallClock;
        std::shared_ptr<const kit::UptimeClock> uptimeClock;
        /// Opens or brings forward the main window and activates the application.
        std::function<void()> revealWorld;
        /// Shows the about panel.
        std::function<void()> showAbout;
        /// Asks the quit controller to end the program.
        std::function<void()> requestQuit;
        /// The desktop's other applications; none: the hide items do nothing.
        kit::Workspace* workspace = nullptr;
        /// Whether the lab has a panel to show; false: "实验室" stays disabled and its key does nothing.
        bool labAvailable = true;
        /// Closes a sheet of the window's own (the collection) that covers the world, returning whether
        /// one did: the lab shows over the world, so "实验室" and its key take such a sheet away and open
        /// the lab in front of the user. Empty: nothing covers the world.
        std::function<bool()> uncoverWorld;
    };

    explicit WorldCommands(Environment environment);
    WorldCommands(const WorldCommands&) = delete;
    WorldCommands& operator=(const WorldCommands&) = delete;

    /// Adds the phase and language menus to the bar and starts following the state; once.
    void install();
    /// Runs an application-menu item by its action name; false for actions that are not ours.
    bool perform(const std::string& action);
    /// A key equivalent of an enabled item runs it; true when the key was used.
    bool handleKey(const kit::KeyEvent& event);
    /// Titles and enablement from the model and the state now.
    void refresh();

    const kit::MainMenu::Menu& phaseMenu() const { return *phaseMenu_; }
    const kit::MainMenu::Menu& languageMenu() const { return *languageMenu_; }
    /// The item with this action name anywhere in the bar.
    kit::MainMenu::Item* item(const std::string& action) const;

    /// The about panel: the display name and the version of this build.
    static kit::View aboutPanel();

  private:
    struct PhaseEntry;
    static const std::vector<PhaseEntry>& phaseEntries();
    bool phaseEntryEnabled(const PhaseEntry& entry) const;
    void runPhaseEntry(const PhaseEntry& entry);
    void buildPhaseMenu();
    void buildLanguageMenu();
    void togglePause();
    void endRestEarly();
    void openSettings();
    void hideOwnWindows();
    void hideOtherApplications();
    void showAllApplications();
    bool ready() const;

    Environment environment_;
    std::shared_ptr<kit::MainMenu::Menu> phaseMenu_;
    std::shared_ptr<kit::MainMenu::Menu> languageMenu_;
    std::vector<kit::Subscription> subscriptions_;
    /// Processes whose windows the hide items iconified, for "显示全部".
    std::set<int> hiddenProcesses_;
};

} // namespace velmora
