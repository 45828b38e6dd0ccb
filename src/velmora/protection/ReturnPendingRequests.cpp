/*
 * Keeps the record of outstanding requests and sorts identifiers against it: what is cancelled
 * leaves the map at once, and a prefixed identifier the map does not hold counts as stale.
 */
#include "velmora/protection/ReturnPendingRequests.hpp"

namespace velmora {

std::vector<std::string> ReturnPendingRequests::cancel(bool preservingDue, kit::Date now)
{
    std::vector<std::string> cancelled;
    for (auto it = entries.begin(); it != entries.end();) {
        if (preservingDue && it->second.deadline <= now) {
            ++it;
            continue;
        }
        cancelled.push_back(it->second.identifier);
        // erase() invalidates the iterator and returns the next one, so the identifier is copied
        // out first and the loop header advances nothing.
        it = entries.erase(it);
    }
    return cancelled;
}

std::vector<std::string> ReturnPendingRequests::staleIdentifiers(const std::vector<std::string>& identifiers,
                                                                 std::string_view prefix) const
{
    std::vector<std::string> stale;
    for (const auto& identifier : identifiers) {
        if (identifier.starts_with(prefix) && !holds(identifier)) {
            stale.push_back(identifier);
        }
    }
    return stale;
}

bool ReturnPendingRequests::holds(std::string_view identifier) const
{
    for (const auto& [kind, entry] : entries) {
        if (entry.identifier == identifier) {
            return true;
        }
    }
    return false;
}

} // namespace velmora
