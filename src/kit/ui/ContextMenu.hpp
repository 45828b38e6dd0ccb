#pragma once

#include "kit/ui/Controls.hpp"

#include <vector>

namespace kit {

// A secondary (right) click on `content` opens a menu of `items` at the click;
// choosing an item closes the menu and runs it; Escape or a click elsewhere
// closes it without running anything. Disabled content opens no menu.
View ContextMenu(View content, std::vector<MenuItem> items);

} // namespace kit
