/*
 * Builds the menu tree and searches it, starting from an untitled root that the constructor makes.
 */
#include "kit/desktop/MainMenu.hpp"

namespace kit {

MainMenu::MainMenu() : root_(makeMenu(""))
{
}

std::shared_ptr<MainMenu::Menu> MainMenu::makeMenu(std::string title)
{
    auto menu = std::make_shared<Menu>();
    menu->title = std::move(title);
    return menu;
}

MainMenu::Item& MainMenu::addItem(Menu& menu, Item item)
{
    menu.items.push_back(std::make_shared<Item>(std::move(item)));
    // Taken before the signal: a handler that adds items changes what back() is, while the shared
    // item itself stays where it is.
    Item& added = *menu.items.back();
    itemAdded.emit(&menu);
    return added;
}

bool MainMenu::contains(const Menu& root, const Menu* menu)
{
    if (menu == &root) {
        return true;
    }
    for (const auto& item : root.items) {
        if (item->submenu && contains(*item->submenu, menu)) {
            return true;
        }
    }
    return false;
}

} // namespace kit
