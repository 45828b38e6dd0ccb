#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// How to move the camera around the planet, laid out for the card's width.
struct CameraHelpView {
    double width = 440;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
