#pragma once

#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

/// One short explanatory line with an information symbol whose tooltip (and accessibility label)
/// carries the longer text; the detail is never drawn inline. Both texts come already localised.
struct LabInfoLine {
    std::string shortText;
    std::string detail;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
