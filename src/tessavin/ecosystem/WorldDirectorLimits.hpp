#pragma once

#include "kit/foundation/Json.hpp"

#include <cstdint>

namespace tessavin {

/// The director's fixed limits. Code makes them only through the clamping constructor; a stored
/// document's limits are taken as written (`asStored`) so that the director can refuse unsound ones.
class WorldDirectorLimits {
  public:
    /// Clamps every value into its range; a non-finite interval takes its default.
    WorldDirectorLimits(std::int64_t maximumInstances, std::int64_t maximumEncounters, double initialDelay,
                        double minimumInterval, double maximumInterval);

    /// The values exactly as given, without the clamp: only for reading a stored document.
    static WorldDirectorLimits asStored(std::int64_t maximumInstances, std::int64_t maximumEncounters,
                                        double initialDelay, double minimumInterval, double maximumInterval);

    /// Most encounter instances alive at once.
    std::int64_t maximumInstances() const { return maximumInstances_; }
    /// Most different encounters alive at once.
    std::int64_t maximumEncounters() const { return maximumEncounters_; }
    /// Presentation time before a fresh world's first encounter.
    double initialDelay() const { return initialDelay_; }
    /// Shortest wait until the next encounter.
    double minimumInterval() const { return minimumInterval_; }
    /// Longest wait until the next encounter.
    double maximumInterval() const { return maximumInterval_; }

    friend bool operator==(const WorldDirectorLimits&, const WorldDirectorLimits&) = default;

  private:
    struct Raw {};
    WorldDirectorLimits(Raw, std::int64_t maximumInstances, std::int64_t maximumEncounters,
                        double initialDelay, double minimumInterval, double maximumInterval);

    std::int64_t maximumInstances_;
    std::int64_t maximumEncounters_;
    double initialDelay_;
    double minimumInterval_;
    double maximumInterval_;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldDirectorLimits> {
    static Json encode(const tessavin::WorldDirectorLimits& value);
    static tessavin::WorldDirectorLimits decode(const Json& value, const std::string& path);
};
} // namespace kit
