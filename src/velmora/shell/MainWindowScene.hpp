#pragma once

#include "kit/desktop/Application.hpp"

namespace velmora {

// The one main window: identifier "world", titled "Sorelle" in the interface
// language, 1360 × 860 by default and never smaller than 560 × 380, on the dark
// ground. Its content comes with the main window's own views.
class MainWindowScene {
  public:
    static constexpr const char* identifier = "world";
    static kit::WindowDescriptor descriptor();
    // Makes the window, shows it and keeps its title and content in step with
    // the interface language.
    static kit::Window& open(kit::Application& application);
};

} // namespace velmora
