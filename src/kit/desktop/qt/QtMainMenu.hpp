#pragma once

#include "kit/desktop/MainMenu.hpp"

#include <memory>

namespace kit {

// Shows a main menu as a Qt menu bar: the desktop's global menu where Qt has
// one, else a bar along the top of the window numbered `windowNumber`. Keeps
// the bar in step with the tree (titles, added items) and reports menus
// opening and closing. The bar goes when the handle does.
class QtMainMenuHandle {
  public:
    virtual ~QtMainMenuHandle() = default;
    // Whether the desktop shows the bar as its global menu.
    virtual bool isGlobal() const = 0;
};

std::unique_ptr<QtMainMenuHandle> showQtMainMenu(MainMenu& menu, int windowNumber);

} // namespace kit
