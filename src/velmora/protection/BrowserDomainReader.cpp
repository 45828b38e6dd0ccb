/*
 * Checks a desktop file ID against the fixed browser list by exact, case-sensitive comparison.
 */
#include "velmora/protection/BrowserDomainReader.hpp"

#include <algorithm>

namespace velmora {

bool BrowserDomainReader::isSupported(std::string_view identifier)
{
    return std::find(supportedBrowsers.begin(), supportedBrowsers.end(), identifier) !=
           supportedBrowsers.end();
}

} // namespace velmora
