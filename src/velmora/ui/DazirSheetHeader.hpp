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

    /// A sheet's close button, which Esc (with no modifier) presses too: every sheet closes on the
    /// desktop's cancel key through the action its close button runs (the settings save as they close).
    static kit::View closeButton(std::function<void()> close);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
