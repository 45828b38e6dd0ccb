#pragma once

#include "kit/ui/View.hpp"

#include <functional>

namespace velmora {

/// The small button that flies the world's camera to a keepsake.
struct KeepsakeGoSeeButton {
    std::function<void()> action;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
