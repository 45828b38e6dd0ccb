#pragma once

#include "kit/ui/Environment.hpp"
#include "kit/ui/Geometry.hpp"

namespace velmora {

/// The main window's measured content size, which the root hands to every view and sheet below it.
/// Outside the main window it reads as the default window size.
struct ShellWindowSizeKey {
    static constexpr kit::Size defaultValue{1360, 860};
    static const kit::EnvironmentKey<kit::Size>& key();
};

kit::Size shellWindowSize(const kit::EnvironmentValues& environment);

} // namespace velmora
