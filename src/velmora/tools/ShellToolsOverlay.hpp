#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "velmora/tools/ShellToolsServices.hpp"

#include <functional>

namespace velmora {

class AppModel;

/// What the main window lays over everything while the tools panel is open: a dimmed surface that closes the
/// panel on a click, and the panel at the frame the shell metrics give for the space.
struct ShellToolsOverlay {
    AppModel* model = nullptr;
    kit::Binding<bool> cameraPinned;
    bool compact = false;
    std::function<void()> close;
    ShellToolsServices services;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
