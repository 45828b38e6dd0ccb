#pragma once

#include "kit/desktop/MainMenu.hpp"
#include "kit/foundation/Signal.hpp"

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Relabels the menu bar's standard menus (the application menu, Edit, View, Window, Help and the items
/// the desktop layer puts there) in the language chosen in the application. Menus and items it does not
/// recognise, such as the application's own command menus, are left alone. It never relabels while a
/// menu of the bar is open; the wish is kept until the last one closes.
class NativeMenuLocalization {
  public:
    struct Environment {
        kit::MainMenu* menu = nullptr;
        /// Runs a job on a later turn of the main queue.
        std::function<void(std::function<void()>)> post;
        /// The main window shows full screen (the View menu offers to leave it).
        std::function<bool()> mainWindowFullScreen;
    };

    explicit NativeMenuLocalization(Environment environment);

    /// Starts following the menu bar; a second call does nothing.
    void install();
    /// A relabelling of the whole bar on a later turn of the main queue.
    void scheduleRefresh();
    /// Relabels now: every recognised top-level menu, or only those holding `target`.
    void refresh(const kit::MainMenu::Menu* target = nullptr);

    /// The key among `keys` whose text, or whose English entry, is `title`.
    static std::optional<std::string> key(std::string_view title, std::span<const char* const> keys);
    /// How many relabelling passes ran (each changes the bar at most once).
    int passes() const { return passes_; }

  private:
    void trackingBegan(const kit::MainMenu::Menu* menu);
    void trackingEnded(const kit::MainMenu::Menu* menu);
    bool update(kit::MainMenu::Menu& menu);
    static bool setTitle(std::string& title, const std::string& text);

    Environment environment_;
    std::vector<kit::Subscription> observers_;
    std::set<const kit::MainMenu::Menu*> trackingMenus_;
    bool refreshing_ = false;
    bool needsRefresh_ = false;
    bool scheduled_ = false;
    int passes_ = 0;
};

} // namespace velmora
