/*
 * Decides whether a host falls under the blocked domains, putting both sides through the same
 * normalization before they are compared.
 */
#include "velmora/app/FocusProtectionRules.hpp"

namespace velmora {

bool FocusProtectionRules::blocks(std::string_view host) const
{
    const auto page = normalizeDomain(host);
    if (!page) {
        return false;
    }
    for (const auto& entry : normalizedDomains()) {
        // The size test keeps the index of the preceding dot from wrapping below zero.
        if (*page == entry || (page->size() > entry.size() && page->ends_with(entry) &&
                               (*page)[page->size() - entry.size() - 1] == '.')) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
