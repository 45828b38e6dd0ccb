/*
 * Turns the protection rules to and from JSON and reduces typed entries to forms that can be
 * compared. Decoding reads each key through a helper that tolerates a missing key but throws on a
 * wrong type, and `decode` turns that exception into a failed outcome. Neither `decode` nor
 * `encode` cleans the lists; `normalized` does that on a copy, through sets that sort and drop
 * duplicates.
 */
#include "velmora/app/FocusProtectionRules.hpp"

#include "kit/foundation/HttpUrl.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/foundation/UnicodeText.hpp"

#include <algorithm>
#include <cctype>

namespace velmora {
namespace {

// The fallback covers only an absent key; a key that is present with null or a number throws.
bool optionalBool(const kit::Json& object, const char* key, bool fallback)
{
    auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_boolean()) {
        throw kit::JsonDecodingError(key, "not a Boolean");
    }
    return found->get<bool>();
}

std::vector<std::string> optionalTexts(const kit::Json& object, const char* key)
{
    std::vector<std::string> texts;
    auto found = object.find(key);
    if (found == object.end()) {
        return texts;
    }
    if (!found->is_array()) {
        throw kit::JsonDecodingError(key, "not a list");
    }
    for (const auto& item : *found) {
        // One item of another type rejects the whole list, so a damaged entry is not silently
        // dropped from the rules.
        if (!item.is_string()) {
            throw kit::JsonDecodingError(key, "holds something that is not text");
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

/// The text starts with a scheme of its own ("mailto:", "file:", "javascript:") rather than a host with a
/// port ("example.com:8080"): letters, digits, "+", "-" or "." up to a ":" that is not followed by digits
/// running to the end or to a "/".
bool startsWithOtherScheme(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // The cast matters for non-ASCII text, since passing a negative char to the character tests is
    // undefined.
    const auto schemeChars = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    };
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), schemeChars)) {
        return false;
    }
    const auto rest = text.substr(colon + 1);
    const auto portEnd = rest.find('/');
    const auto port = rest.substr(0, portEnd);
    // `all_of` is true for an empty range, so without the emptiness test "mailto:" would count as
    // a host with a port.
    const bool isPort = !port.empty() && std::all_of(port.begin(), port.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    return !isPort;
}

/// The authority (up to the first "/", "?" or "#") carries a user or password: "a@b.com" names a mailbox,
/// not the website b.com.
bool namesAUser(std::string_view text)
{
    // Cutting at the path first lets "video.com/@name" through, as its "@" lies outside the
    // authority.
    const auto authority = text.substr(0, text.find_first_of("/?#"));
    return authority.find('@') != std::string_view::npos;
}

} // namespace

std::optional<std::string> FocusProtectionRules::normalizeDomain(std::string_view text)
{
    std::string entry = kit::lowercased(kit::trimmed(text));
    if (entry.starts_with("*.")) {
        entry.erase(0, 2);
    }
    // Both checks must run before the prefix is added, because afterwards every entry would seem
    // to have a web scheme.
    if (entry.find("://") == std::string::npos) {
        if (startsWithOtherScheme(entry) || namesAUser(entry)) {
            return std::nullopt;
        }
        entry = "https://" + entry;
    }
    const auto url = kit::HttpUrl::parse(entry);
    if (!url || (url->scheme != "http" && url->scheme != "https")) {
        return std::nullopt;
    }
    std::string host = kit::lowercased(url->host);
    // A trailing dot would make "video.com." differ from the entry "video.com" in an exact or
    // suffix comparison.
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    // Only one leading "*." was removed above, so a wildcard left anywhere else in the host
    // rejects the entry.
    if (host.empty() || host.find(' ') != std::string::npos || host.find('*') != std::string::npos) {
        return std::nullopt;
    }
    return host;
}

std::set<std::string> FocusProtectionRules::normalizedBundleIDs() const
{
    std::set<std::string> identifiers;
    for (const auto& identifier : blockedBundleIDs) {
        if (auto trimmedID = kit::trimmed(identifier); !trimmedID.empty()) {
            identifiers.insert(std::move(trimmedID));
        }
    }
    return identifiers;
}

std::set<std::string> FocusProtectionRules::normalizedDomains() const
{
    std::set<std::string> domains;
    for (const auto& entry : blockedDomains) {
        // Different spellings such as "*.video.com" and "video.com/watch" collapse into one
        // element here.
        if (auto domain = normalizeDomain(entry)) {
            domains.insert(std::move(*domain));
        }
    }
    return domains;
}

FocusProtectionRules FocusProtectionRules::normalized() const
{
    // Starting from a copy carries the three switches over unchanged; only the lists are replaced.
    FocusProtectionRules rules = *this;
    const auto identifiers = normalizedBundleIDs();
    const auto domains = normalizedDomains();
    rules.blockedBundleIDs.assign(identifiers.begin(), identifiers.end());
    rules.blockedDomains.assign(domains.begin(), domains.end());
    return rules;
}

kit::Outcome<FocusProtectionRules> FocusProtectionRules::decode(std::string_view bytes)
{
    using Outcome = kit::Outcome<FocusProtectionRules>;
    try {
        const kit::Json object = kit::parseJson(bytes);
        if (!object.is_object()) {
            return Outcome::failure("not an object");
        }
        FocusProtectionRules rules;
        rules.enabled = optionalBool(object, "enabled", false);
        rules.blockedBundleIDs = optionalTexts(object, "blockedBundleIDs");
        rules.blockedDomains = optionalTexts(object, "blockedDomains");
        rules.coverAllScreensDuringRest = optionalBool(object, "coverAllScreensDuringRest", false);
        // This must follow the read of `coverAllScreensDuringRest`, whose decoded value is the
        // fallback here.
        rules.automaticFullScreenRest =
            optionalBool(object, "automaticFullScreenRest", rules.coverAllScreensDuringRest);
        return rules;
    } catch (const kit::JsonDecodingError& error) {
        return Outcome::failure(error.what());
    }
}

std::string FocusProtectionRules::encode() const
{
    // The key names must match those `decode` reads, since a misspelt one would be taken as
    // missing and fall back without an error.
    kit::Json object = {{"enabled", enabled},
                        {"blockedBundleIDs", blockedBundleIDs},
                        {"blockedDomains", blockedDomains},
                        {"automaticFullScreenRest", automaticFullScreenRest},
                        {"coverAllScreensDuringRest", coverAllScreensDuringRest}};
    return kit::encodeJson(object);
}

} // namespace velmora
