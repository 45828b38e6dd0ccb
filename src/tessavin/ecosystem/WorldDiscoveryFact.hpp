#pragma once

#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <string>

namespace tessavin {

/// The first time the renderer showed a creature not seen before.
struct WorldDiscoveryFact {
    std::int64_t assetNumber = 0;
    /// The instance whose showing counted.
    std::string firstInstanceID;
    /// Presentation time at which it was shown.
    double firstPresentedAt = 0;
    double worldAgeAtPresentation = 0;
    /// The document's rule version at that moment.
    std::int64_t ruleVersion = 1;

    friend bool operator==(const WorldDiscoveryFact&, const WorldDiscoveryFact&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldDiscoveryFact> {
    static Json encode(const tessavin::WorldDiscoveryFact& value);
    static tessavin::WorldDiscoveryFact decode(const Json& value, const std::string& path);
};
} // namespace kit
