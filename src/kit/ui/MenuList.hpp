#pragma once

#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"

#include <vector>

namespace kit {

// The rows a menu shows (pull-down, pop-up and context menus alike): each item
// closes the menu, then runs its action; destructive items in red.
View menuItemList(std::vector<MenuItem> items, State<bool> open);

} // namespace kit
