#pragma once

#include "kit/ui/Binding.hpp"
#include "kit/ui/View.hpp"

#include <optional>
#include <string>

namespace velmora {

// One yes/no question of the evening review, answered "不记录" (unset), "是" or "否".
struct ReviewChoice {
    std::string title; // already looked up by the sheet
    kit::Binding<std::optional<bool>> value;

    static constexpr double pickerWidth = 205;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
