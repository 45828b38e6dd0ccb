#pragma once

#include "velmora/protection/FocusProtectionController.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Application;
class SerialQueue;
} // namespace kit

namespace velmora {

/// Focus protection put together for the program: panels as windows of `application` showing the
/// protection overlay, browser look-ups on their own serial queue, answers and the check timer on the
/// application's run loop, the Linux browser reader over `workspace`.
struct FocusProtectionAssembly {
    std::shared_ptr<FocusProtectionController> controller;
    std::shared_ptr<kit::SerialQueue> browserQueue;

    static FocusProtectionAssembly make(kit::Application& application,
                                        std::shared_ptr<kit::Workspace> workspace,
                                        std::function<std::optional<kit::Point>()> pointer,
                                        const kit::WallClock& clock);
};

} // namespace velmora
