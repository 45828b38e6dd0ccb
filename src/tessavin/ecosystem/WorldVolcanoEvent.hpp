#pragma once

#include "kit/foundation/Json.hpp"

#include <string>

namespace tessavin {

/// One eruption of the island volcano.
struct WorldVolcanoEvent {
    /// How long an eruption lasts, in presentation seconds.
    static constexpr double duration = 120;

    std::string id;
    /// Presentation time at which the eruption begins.
    double startsAt = 0;

    /// Seconds since the eruption began, 0 to `duration`; 0 when `at` is not finite.
    double elapsed(double at) const;

    friend bool operator==(const WorldVolcanoEvent&, const WorldVolcanoEvent&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldVolcanoEvent> {
    static Json encode(const tessavin::WorldVolcanoEvent& value);
    static tessavin::WorldVolcanoEvent decode(const Json& value, const std::string& path);
};
} // namespace kit
