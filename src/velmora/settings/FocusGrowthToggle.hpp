#pragma once

#include "kit/ui/View.hpp"

#include <memory>

namespace velmora {

class AppModel;

/// The switch for the small groves that grow on an island while the user works, with what it does
/// explained below it. It holds nothing but the model, whose setting stores itself and sends the world
/// the growth again.
struct FocusGrowthToggle {
    std::shared_ptr<AppModel> model;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
