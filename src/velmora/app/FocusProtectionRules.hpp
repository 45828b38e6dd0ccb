#pragma once

#include "kit/foundation/Outcome.hpp"

#include <optional>
#include <set>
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

    /// The rules, or why the bytes are not a JSON object of this shape. A missing `enabled` or
    /// `coverAllScreensDuringRest` reads false, a missing list empty, and a missing
    /// `automaticFullScreenRest` takes the value of `coverAllScreensDuringRest`.
    static kit::Outcome<FocusProtectionRules> decode(std::string_view bytes);
    std::string encode() const;

    /// Every blocked identifier trimmed, empties dropped, letter case kept (identifiers match exactly).
    std::set<std::string> normalizedBundleIDs() const;
    /// Every blocked entry through `normalizeDomain`, entries that name no website dropped.
    std::set<std::string> normalizedDomains() const;
    /// The bare lower-case host a typed entry names ("*.Example.com/path" → "example.com"), or none. An
    /// entry that names another scheme ("mailto:a@b.com", "file:/etc/hosts") names no website.
    static std::optional<std::string> normalizeDomain(std::string_view text);
    /// Both lists normalised and sorted, as they are saved.
    FocusProtectionRules normalized() const;

    /// Whether a page on `host` is blocked: the normalised host is a blocked entry or a subdomain of one
    /// at any depth ("video.com" blocks "m.video.com", not "myvideo.com").
    bool blocks(std::string_view host) const;
    /// The screens a rest panel covers, from screens in order of preference: every one with the cover-all
    /// switch, the first with automatic full-screen rest alone, else none.
    template <class Screen> std::vector<Screen> restScreens(const std::vector<Screen>& screens) const
    {
        if (coverAllScreensDuringRest) {
            return screens;
        }
        if (automaticFullScreenRest && !screens.empty()) {
            return {screens.front()};
        }
        return {};
    }

    friend bool operator==(const FocusProtectionRules&, const FocusProtectionRules&) = default;
};

} // namespace velmora
