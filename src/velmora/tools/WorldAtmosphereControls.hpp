#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

class AppModel;

/// The weather and play page as the tools panel shows it: the page's controls bound to the model, with the
/// developers' folding cloud and sky section in its slot while developer tools are shown.
struct WorldAtmosphereControls {
    AppModel* model = nullptr;

    /// A cloud or sky value as its row reads it: the value × 100 with "%", no space.
    static std::string percentText(double value);

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    // The developers' section (WorldAtmosphereControls+Clouds.cpp).
    kit::View cloudSection(kit::Binding<bool> unfolded) const;
    kit::View cloudControls() const;
    static kit::View weatherSlider(const char* label, kit::Binding<double> value, double minimum,
                                   double maximum);
};

} // namespace velmora
