#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

namespace kit {
class Defaults;
}

namespace velmora {

/// The settings row that lets the world stand still after five idle minutes ("renderIdleHint", off
/// when absent).
struct RenderPowerSettings {
    static constexpr const char* key = "renderIdleHint";

    kit::Binding<bool> idleHint;

    /// The stored preference as the row edits it: a stored Boolean reads as itself, anything else off.
    static kit::Binding<bool> preference(kit::Defaults& store);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
