#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <string>

namespace velmora {

// A titled text field on a faint rounded ground; multiline fields grow from two
// to four lines.
struct DazirTextField {
    std::string title{};
    std::string placeholder{};
    kit::Binding<std::string> text{};
    bool multiline = false;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
