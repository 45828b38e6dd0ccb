#pragma once

#include "kit/foundation/Date.hpp"
#include "velmora/app/ReturnNotifications.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The request last handed to the notification centre for each kind, with the moment it fires.
struct ReturnPendingRequests {
    struct Entry {
        std::string identifier;
        kit::Date deadline;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    std::map<ReturnNotifications::Kind, Entry> entries;

    /// Removes the entries to cancel (all, or with `preservingDue` only those still in the future) and
    /// returns their identifiers; entries due at or before `now` stay when preserving.
    std::vector<std::string> cancel(bool preservingDue, kit::Date now);
    /// The identifiers of `identifiers`, in order, that begin with `prefix` and name no current entry.
    std::vector<std::string> staleIdentifiers(const std::vector<std::string>& identifiers,
                                              std::string_view prefix) const;
    bool holds(std::string_view identifier) const;
};

} // namespace velmora
