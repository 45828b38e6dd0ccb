#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

namespace kit {
class Defaults;
}

namespace velmora {

/// The settings row that switches the focus light ("focusLightEnabled", on when absent).
struct FocusLightSettingsRow {
    kit::Binding<bool> enabled;

    /// The stored preference as the row edits it: a stored Boolean reads as itself, anything else on.
    static kit::Binding<bool> preference(kit::Defaults& store);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
