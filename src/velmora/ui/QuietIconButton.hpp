#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace velmora {

// A small round icon button: 38 × 38, the symbol in sea when active and muted
// otherwise.
struct QuietIconButton {
    std::string icon{};
    std::string help{};
    bool active = false;
    std::function<void()> action{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
