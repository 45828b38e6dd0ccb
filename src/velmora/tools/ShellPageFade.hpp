#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

/// The soft edge over the bottom of a scrolling page: ink from clear to opaque, 22 points high. It takes no
/// clicks or hovers, so the content beneath it stays reachable.
struct ShellPageFade {
    static constexpr double height = 22;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
