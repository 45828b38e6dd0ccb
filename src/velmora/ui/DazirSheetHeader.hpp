#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace velmora {

// The head of a sheet: a large display title with a close button, and a subtitle.
struct DazirSheetHeader {
    std::string title{};
    std::string subtitle{};
    std::function<void()> close{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
