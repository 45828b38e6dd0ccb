#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/Image.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A menu as the status item shows it, filled anew by its owner: action rows
// (title, Ctrl key, image, enabled, check mark), section headers, separators,
// submenus and rows that show a view of their own. The status item's popup
// shows all of it; the desktop's native menu shows the same items, a view row
// as its title, disabled.
class MenuModel {
  public:
    enum class Kind { action, header, separator };

    // A row that shows a view (a tile row, a picture) in a frame of its own.
    struct ItemView {
        std::function<View()> make{};
        Size size{};
    };

    struct Item {
        Kind kind = Kind::action;
        std::string title{};
        // Answered with Ctrl while the menu is open: one character, "\r" for
        // Return ("," → Ctrl+comma, "q" → Ctrl+Q); empty: no key.
        std::string key{};
        std::shared_ptr<const Image> image{};
        bool enabled = true;
        bool on = false; // check mark
        // Not shown, yet its key still answers while the menu is open.
        bool hidden = false;
        std::shared_ptr<MenuModel> submenu{};
        std::optional<ItemView> view{};
        std::function<void()> perform{};
    };

    Item& add(Item item);
    Item& addAction(std::string title, std::string key, std::function<void()> perform);
    Item& addHeader(std::string title);
    void addSeparator();
    void clear() { items_.clear(); }

    const std::vector<Item>& items() const { return items_; }
    std::vector<Item>& items() { return items_; }
    bool empty() const { return items_.empty(); }

    // The enabled action answering Ctrl+`key`, hidden ones included: this menu's
    // rows before its submenus'.
    const Item* itemForKey(std::string_view key) const;
    // The first item with this title, depth first through submenus.
    const Item* find(std::string_view title) const;
    // One line per item, submenus indented: what a person would see, for
    // tests and for telling whether a native menu needs rebuilding.
    std::string outline() const;

  private:
    void appendOutline(std::string& out, int depth) const;
    std::vector<Item> items_;
};

// Shows a key as the desktop writes it beside a menu row ("Ctrl+Return", "Ctrl+,").
std::string menuKeyText(std::string_view key);

} // namespace kit
