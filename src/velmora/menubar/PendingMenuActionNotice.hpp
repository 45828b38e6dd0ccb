#pragma once

#include "kit/ui/View.hpp"

#include <memory>

namespace velmora {

class AppModel;

/// The banner at the bottom of an open session sheet while a menu action waits for it to close, with
/// "取消" to drop the waiting action. Shows nothing while no action is parked.
struct PendingMenuActionNotice {
    std::shared_ptr<AppModel> model;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
