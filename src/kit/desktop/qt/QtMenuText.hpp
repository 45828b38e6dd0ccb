#pragma once

#include <QString>

#include <string>

namespace kit::qt {

// A title as Qt menus and menu bars must be handed it. Qt reads a single '&' as the mark of the key that
// chooses the item (it draws the next letter underlined and drops the '&' from what it shows and what
// assistive tools read), so every '&' of the title is doubled to stand for itself.
QString menuText(const std::string& title);

} // namespace kit::qt
