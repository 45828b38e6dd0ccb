#include "velmora/shell/EEGAcceptance.hpp"

#include "tessavin/store/VelmoraInstance.hpp"

namespace velmora::EEGAcceptance {

bool pinsCamera(bool formalInstance, const kit::Environment& environment)
{
    return !formalInstance && environment.value("VELMORA_ACCEPTANCE_SCENES").has_value() &&
           environment.value("VELMORA_ACCEPTANCE_CAMERA") == "1";
}

bool pinsCamera()
{
    static const bool pinned =
        pinsCamera(tessavin::VelmoraInstance::current().isFormal(), kit::Environment::process());
    return pinned;
}

} // namespace velmora::EEGAcceptance
