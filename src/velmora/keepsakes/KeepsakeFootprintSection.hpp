#pragma once

#include "kit/foundation/Uuid.hpp"
#include "kit/ui/View.hpp"
#include "tessavin/keepsake/KeepsakeRecord.hpp"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class AppKeepsakeController;

/// In the daily footprints sheet: the shown keepsakes, newest first, each with its day, its sentence and
/// where it came from. Nothing at all without a shown keepsake.
struct KeepsakeFootprintSection {
    static constexpr std::size_t listed = 30;

    std::shared_ptr<AppKeepsakeController> keepsakes;
    /// Today's day key, "yyyy-mm-dd".
    std::string today;
    /// Flies the world's camera to a keepsake; none: no go-see buttons.
    std::function<void(const kit::UUID&)> goSee;

    /// "正在漂来" for a pending record, else where the model came from.
    static std::string sourceLabel(const tessavin::KeepsakeRecord& record);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
