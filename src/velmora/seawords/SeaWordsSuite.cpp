/*
 * Opens the preferences suite by name and turns a failure into a logged null.
 */
#include "velmora/seawords/SeaWordsSuite.hpp"

#include "kit/foundation/Log.hpp"
#include "velmora/AppIdentity.hpp"

#include <stdexcept>

namespace velmora::SeaWordsSuite {

std::shared_ptr<kit::Defaults> open(const std::string& suiteName, const kit::Environment& environment)
{
    try {
        // The constructor reports failure by throwing; any standard exception is caught here, so
        // callers test the pointer instead of handling exceptions.
        return std::make_shared<kit::Defaults>(suiteName, environment);
    } catch (const std::exception& error) {
        kit::Log(std::string(AppIdentity::bundleIdentifier()), "seaWords")
            .error("preferences suite \"" + suiteName + "\" cannot be opened (" + error.what() +
                   "); sea-word settings stay in memory for this run");
        return nullptr;
    }
}

} // namespace velmora::SeaWordsSuite
