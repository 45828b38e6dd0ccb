#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// What focus protection blocks during work and how a rest covers the screen; stored as JSON data under
/// the preference "protectionRules". The default has everything off and both lists empty.
struct FocusProtectionRules {
    bool enabled = false;
    std::vector<std::string> blockedBundleIDs;
    std::vector<std::string> blockedDomains;
    bool automaticFullScreenRest = false;
    bool coverAllScreensDuringRest = false;

    /// None for bytes that are not a JSON object of this shape. A missing `enabled` or
    /// `coverAllScreensDuringRest` reads false, a missing list empty, and a missing
    /// `automaticFullScreenRest` takes the value of `coverAllScreensDuringRest`.
    static std::optional<FocusProtectionRules> decode(std::string_view bytes);
    std::string encode() const;

    friend bool operator==(const FocusProtectionRules&, const FocusProtectionRules&) = default;
};

} // namespace velmora
