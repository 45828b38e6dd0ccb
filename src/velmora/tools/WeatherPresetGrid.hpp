#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"

namespace velmora {

/// The nine weather presets, three to a row in the order of the cases; the bound one is selected.
struct WeatherPresetGrid {
    kit::Binding<tessavin::WorldWeatherPreset> selected;
    bool motion = true;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
