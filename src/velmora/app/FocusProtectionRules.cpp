#include "velmora/app/FocusProtectionRules.hpp"

#include "kit/foundation/Json.hpp"

namespace velmora {
namespace {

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
        if (!item.is_string()) {
            throw kit::JsonDecodingError(key, "holds something that is not text");
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

} // namespace

std::optional<FocusProtectionRules> FocusProtectionRules::decode(std::string_view bytes)
{
    try {
        const kit::Json object = kit::parseJson(bytes);
        if (!object.is_object()) {
            return std::nullopt;
        }
        FocusProtectionRules rules;
        rules.enabled = optionalBool(object, "enabled", false);
        rules.blockedBundleIDs = optionalTexts(object, "blockedBundleIDs");
        rules.blockedDomains = optionalTexts(object, "blockedDomains");
        rules.coverAllScreensDuringRest = optionalBool(object, "coverAllScreensDuringRest", false);
        rules.automaticFullScreenRest =
            optionalBool(object, "automaticFullScreenRest", rules.coverAllScreensDuringRest);
        return rules;
    } catch (const kit::JsonDecodingError&) {
        return std::nullopt;
    }
}

std::string FocusProtectionRules::encode() const
{
    kit::Json object = {{"enabled", enabled},
                        {"blockedBundleIDs", blockedBundleIDs},
                        {"blockedDomains", blockedDomains},
                        {"automaticFullScreenRest", automaticFullScreenRest},
                        {"coverAllScreensDuringRest", coverAllScreensDuringRest}};
    return kit::encodeJson(object);
}

} // namespace velmora
