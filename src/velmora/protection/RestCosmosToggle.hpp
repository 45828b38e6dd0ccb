#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

namespace kit {
class Defaults;
}

namespace velmora {

/// The settings row that switches the deep sky of rests ("restCosmos").
struct RestCosmosToggle {
    kit::Binding<bool> enabled;

    kit::View body() const;

    /// The stored preference as the row edits it: a stored Boolean reads as itself, anything else
    /// (absent, a text, a number) reads on; writing stores the Boolean at once.
    static kit::Binding<bool> preference(kit::Defaults& store);
};

} // namespace velmora
