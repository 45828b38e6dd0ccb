#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/world/VelmoraInstance.hpp"

#include <memory>

namespace velmora {

class AppModel;

// The notices at the top of the main window: which instance this is when it is not the released
// application, and that the record is read-only because another instance holds it. Everything shown
// comes from the model; the banner keeps nothing of its own.
struct DataSafetyBanner {
    std::shared_ptr<AppModel> model;
    // The record's place came from VELMORA_DATA_PATH; fixed at launch.
    bool dataPathOverridden = tessavin::VelmoraInstance::current().dataPathOverridden;

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View developmentNotice(const std::string& badge) const;
    kit::View readOnlyNotice(bool afterDevelopmentNotice) const;
};

} // namespace velmora
