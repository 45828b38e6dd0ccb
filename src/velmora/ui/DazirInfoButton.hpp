#pragma once

#include "kit/ui/Environment.hpp"
#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace velmora {

// The environment entry through which a panel shows explanations itself. Empty
// (the default) means the information button opens its own popover.
using DazirInfoPresenter = std::function<void(const std::string&)>;
extern const kit::EnvironmentKey<DazirInfoPresenter> dazirInfoPresenter;

// A small information symbol that explains the control beside it.
struct DazirInfoButton {
    std::string text{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
