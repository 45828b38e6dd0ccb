#pragma once

#include "kit/ui/View.hpp"

#include <string>
#include <vector>

namespace velmora {

/// The two rows of keycaps that show which keys play the instrument; lit while it is on. They take no input.
struct KeycapRows {
    bool lit = false;
    std::vector<std::vector<std::string>> rows{{"A", "S", "D", "F", "G", "H", "J", "K", "L", ";"},
                                               {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/"}};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
