#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"

#include <functional>
#include <optional>

namespace velmora {

/// The weather and play page's layout: the preset grid, the pace, the planet's wander, the developer slot,
/// the instrument with its keycaps, and the volume.
struct AtmospherePage {
    kit::Binding<tessavin::WorldWeatherPreset> preset;
    kit::Binding<double> pace;
    kit::Binding<bool> wander;
    kit::Binding<bool> instrument;
    kit::Binding<double> volume;
    bool soundOn = false;
    bool instrumentReady = false;
    bool lightningPaused = false;
    bool motion = true;
    std::function<void()> previewLightning;
    std::function<void()> nextMoment;
    std::function<void()> enableSound;
    std::optional<kit::View> developer;

    /// The pace as the row shows it: "1×" to "12×".
    static std::string paceText(double pace);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View paceBlock() const;
    kit::View wanderRow() const;
    kit::View instrumentRow() const;
    kit::View volumeRow() const;
};

} // namespace velmora
