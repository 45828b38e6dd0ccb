#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/DazirHue.hpp"

#include <functional>
#include <string>

namespace velmora {

/// The bar at the top of every detail page of the tools panel: back button, glyph, title and, when the page
/// explains itself, an information button.
struct ShellToolsNavBar {
    std::string title;
    std::string symbol;
    DazirHue hue;
    std::string info;
    std::function<void()> back;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
