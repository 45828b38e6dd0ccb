#pragma once

#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// The daily allowance for introducing creatures not yet seen. A default-made budget is the empty one.
struct WorldIntroductionBudget {
    /// The day that `presentedToday` counts.
    std::optional<std::string> dayKey;
    std::int64_t presentedToday = 0;
    /// Presentation time of the last introduction.
    std::optional<double> lastPresentedAt;
    /// The creature waiting to be introduced; present exactly when `pendingEncounterID` is.
    std::optional<std::int64_t> pendingAssetNumber;
    std::optional<std::string> pendingEncounterID;

    friend bool operator==(const WorldIntroductionBudget&, const WorldIntroductionBudget&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldIntroductionBudget> {
    static Json encode(const tessavin::WorldIntroductionBudget& value);
    static tessavin::WorldIntroductionBudget decode(const Json& value, const std::string& path);
};
} // namespace kit
