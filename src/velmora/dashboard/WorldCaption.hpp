#pragma once

#include "kit/ui/View.hpp"
#include "velmora/app/AppModel.hpp"

#include <memory>
#include <string>

namespace velmora {

/// The small card that names the stage the sea has reached, and says when the sea is only previewed.
struct WorldCaption {
    std::shared_ptr<AppModel> model;

    /// The stage's caption (its Chinese text, also its key) for a richness from 0 to 1.
    static std::string stage(double richness);
    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
