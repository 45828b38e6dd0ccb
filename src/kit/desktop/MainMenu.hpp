#pragma once

#include "kit/foundation/Signal.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// The application's menu bar as a tree of menus and items. Items carry an
// action identity (the standard items use fixed action names, such as
// "copy:" or "terminate:"), a title, an optional submenu and shortcut text. A
// backend shows the tree (Qt: a QMenuBar, the desktop's global menu where
// there is one) and reports when its menus open and close.
class MainMenu {
  public:
    struct Item;
    struct Menu {
        std::string title;
        std::vector<std::shared_ptr<Item>> items;
    };
    // An item with the action "separator:" is drawn as a divider.
    struct Item {
        std::string title;
        std::string action;
        // Shown beside the title, as the desktop writes keys ("Ctrl+Z"); the
        // key itself stays with the focused view, so a text field keeps it.
        std::string shortcut;
        std::shared_ptr<Menu> submenu;
        std::function<void()> perform;
        bool enabled = true;
    };

    MainMenu();

    Menu& root() { return *root_; }
    const Menu& root() const { return *root_; }
    // The menus the platform would know by role.
    std::shared_ptr<Menu> windowsMenu;
    std::shared_ptr<Menu> helpMenu;
    std::shared_ptr<Menu> servicesMenu;

    // Adds an item and tells `itemAdded`.
    Item& addItem(Menu& menu, Item item);
    static std::shared_ptr<Menu> makeMenu(std::string title);
    // Whether `menu` is `root` or lies below it.
    static bool contains(const Menu& root, const Menu* menu);
    bool contains(const Menu* menu) const { return contains(*root_, menu); }

    // For the backend: a menu opened or closed.
    void beginTracking(const Menu& menu) { trackingBegan.emit(&menu); }
    void endTracking(const Menu& menu) { trackingEnded.emit(&menu); }
    // After titles change: the backend shows them again.
    void titlesChanged() { changed.emit(); }

    Signal<const Menu*> itemAdded;
    Signal<const Menu*> trackingBegan;
    Signal<const Menu*> trackingEnded;
    Signal<> changed;

  private:
    std::shared_ptr<Menu> root_;
};

} // namespace kit
