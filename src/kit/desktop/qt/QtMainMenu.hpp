#pragma once

#include "kit/desktop/MainMenu.hpp"

#include <memory>

namespace kit {

// Shows a main menu as a Qt menu bar: the desktop's global menu where Qt has
// one, else a bar in a strip along the top of the window numbered
// `windowNumber`, with the window's content below it (see
// qt::setContentTopInset; the strip goes with the handle). Keeps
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
