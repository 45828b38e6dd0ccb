#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// One 0…10 rating of the evening review. A rating never set stays unset ("未评", slider dimmed at the
// middle); "不记录" takes a set rating away again. Nothing here turns an unset rating into a number.
struct ReviewScale {
    std::string title; // already looked up by the sheet
    std::string low;
    std::string high;
    kit::Binding<std::optional<std::int64_t>> value;

    // Where the slider stands: the value, or the middle while unset.
    static double sliderPosition(std::optional<std::int64_t> value);
    // The whole value a slider position records, kept within 0…10.
    static std::int64_t recordedValue(double position);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
