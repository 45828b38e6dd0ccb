#pragma once

#include "kit/ui/View.hpp"

#include <memory>

namespace velmora {

class AppKeepsakeController;

/// In the settings sheet: the consent to live keepsakes, with what it sends and where the models stay.
struct KeepsakeSettingsSection {
    std::shared_ptr<AppKeepsakeController> keepsakes;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
