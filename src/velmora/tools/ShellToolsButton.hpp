#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

namespace velmora {

class AppModel;

/// The round tools button in the main window's header: opens and closes the tools panel. Pressed with Alt
/// held (read from the desktop layer at the press, so a key press of the focused button counts too), it
/// reveals the developer pages until the program quits, also on the press that closes the panel.
struct ShellToolsButton {
    AppModel* model = nullptr;
    kit::Binding<bool> isOpen;
    kit::Binding<bool> focused;

    /// What a press does.
    static void press(AppModel& model, const kit::Binding<bool>& isOpen);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
