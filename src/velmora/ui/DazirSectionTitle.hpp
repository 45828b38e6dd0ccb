#pragma once

#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

// A section title row: the title, a flexible space and, when not empty, a detail.
struct DazirSectionTitle {
    std::string title{};
    std::string detail{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
