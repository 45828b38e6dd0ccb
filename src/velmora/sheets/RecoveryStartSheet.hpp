#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace velmora {

class AppModel;

// The sheet that begins a rest with no work round before it: an activity, its guidance, a length of
// 3, 5, 8 or 15 minutes (5 each time the sheet is shown) and the confirm. The model closes the sheet
// when the rest begins and leaves it open when no rest may begin now.
struct RecoveryStartSheet {
    std::shared_ptr<AppModel> model;
    std::function<void()> dismiss;

    static constexpr double sheetWidth = 530;
    static constexpr double initialMinutes = 5;
    static const std::vector<double>& offeredMinutes();

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
