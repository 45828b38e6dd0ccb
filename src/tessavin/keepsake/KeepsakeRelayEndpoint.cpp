/*
 * Chooses the relay's address from an environment variable or a build setting and accepts it only
 * with a permitted scheme. infoValue reads the build setting, whose result the caller passes to
 * resolve; resolve reads the environment itself.
 */
#include "tessavin/keepsake/KeepsakeRelayEndpoint.hpp"

#include "kit/foundation/HttpUrl.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Text.hpp"

namespace tessavin {

std::optional<std::string> KeepsakeRelayEndpoint::resolve(const std::optional<std::string>& infoValue,
                                                          const kit::Environment& environment)
{
    const std::optional<std::string> fromEnvironment = environment.value(environmentKey);
    // Once the variable is present the build setting is not consulted, even if the variable turns
    // out blank or unusable.
    const std::string value = kit::trimmed(fromEnvironment ? *fromEnvironment : infoValue.value_or(""));
    if (value.empty()) {
        return std::nullopt;
    }
    const std::optional<kit::HttpUrl> url = kit::HttpUrl::parse(value);
    if (!url) {
        return std::nullopt;
    }
    if (url->scheme == "https") {
        // The trimmed text is returned as it was written, not rebuilt from the parsed parts.
        return value;
    }
    // The origin matters as well as the host: the same loopback address over http in the build
    // setting gives none.
    if (url->scheme == "http" && fromEnvironment && kit::HttpUrl::isLoopbackHost(url->host)) {
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> KeepsakeRelayEndpoint::infoValue(const kit::Resources& resources)
{
    const std::optional<std::string> bytes = resources.readText("build-info.json");
    if (!bytes) {
        return std::nullopt;
    }
    // Text that does not parse is treated like an absent setting, so a damaged resource leaves
    // only the environment to name a relay.
    try {
        const kit::Json json = kit::parseJson(*bytes);
        if (!json.is_object()) {
            return std::nullopt;
        }
        auto found = json.find(infoKey);
        if (found == json.end() || !found->is_string()) {
            return std::nullopt;
        }
        return found->get<std::string>();
    } catch (const kit::JsonDecodingError&) {
        return std::nullopt;
    }
}

} // namespace tessavin
