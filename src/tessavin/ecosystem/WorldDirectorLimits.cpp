/*
 * Builds the director's limits in two ways, one that forces values into range and one that keeps
 * them as given. Both go through the private Raw constructor, which only stores its arguments.
 * JSON decoding takes the unchanged route, so out-of-range numbers survive reading and can still
 * be noticed afterwards.
 */
#include "tessavin/ecosystem/WorldDirectorLimits.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

WorldDirectorLimits::WorldDirectorLimits(Raw, std::int64_t maximumInstances, std::int64_t maximumEncounters,
                                         double initialDelay, double minimumInterval, double maximumInterval)
    : maximumInstances_(maximumInstances), maximumEncounters_(maximumEncounters), initialDelay_(initialDelay),
      minimumInterval_(minimumInterval), maximumInterval_(maximumInterval)
{
}

// The counts are clamped on the way in, while the three times start at zero and are set in the
// body, because the last one depends on another.
WorldDirectorLimits::WorldDirectorLimits(std::int64_t maximumInstances, std::int64_t maximumEncounters,
                                         double initialDelay, double minimumInterval, double maximumInterval)
    : WorldDirectorLimits(Raw{}, std::clamp<std::int64_t>(maximumInstances, 0, 36),
                          std::clamp<std::int64_t>(maximumEncounters, 0, 3), 0, 0, 0)
{
    // Infinity becomes the default of 30, not the upper bound of 3600, since the finite check
    // comes first; a finite 2 is raised to 5.
    initialDelay_ = std::isfinite(initialDelay) ? std::min(std::max(initialDelay, 5.0), 3600.0) : 30.0;
    minimumInterval_ =
        std::isfinite(minimumInterval) ? std::min(std::max(minimumInterval, 180.0), 3600.0) : 240.0;
    // minimumInterval_ must already be final here, as it is the lower bound. With a minimum of
    // 600, a maximum of 300 becomes 600, and a NaN gives max(600, 480), also 600.
    maximumInterval_ = std::isfinite(maximumInterval)
                           ? std::min(std::max(maximumInterval, minimumInterval_), 7200.0)
                           : std::max(minimumInterval_, 480.0);
}

WorldDirectorLimits WorldDirectorLimits::asStored(std::int64_t maximumInstances,
                                                  std::int64_t maximumEncounters, double initialDelay,
                                                  double minimumInterval, double maximumInterval)
{
    return WorldDirectorLimits(Raw{}, maximumInstances, maximumEncounters, initialDelay, minimumInterval,
                               maximumInterval);
}

} // namespace tessavin

namespace kit {

using tessavin::WorldDirectorLimits;

Json JsonCoding<WorldDirectorLimits>::encode(const WorldDirectorLimits& value)
{
    JsonWriter w;
    w.set("maximumInstances", value.maximumInstances())
        .set("maximumEncounters", value.maximumEncounters())
        .set("initialDelay", value.initialDelay())
        .set("minimumInterval", value.minimumInterval())
        .set("maximumInterval", value.maximumInterval());
    return std::move(w).json();
}

// Stored limits are taken as written: the director refuses a document whose limits the clamp would change.
WorldDirectorLimits JsonCoding<WorldDirectorLimits>::decode(const Json& value, const std::string& path)
{
    // All five keys are required, so a missing one is an error and never falls back to the
    // constructor's defaults.
    JsonReader r(value, path);
    const auto maximumInstances = r.required<std::int64_t>("maximumInstances");
    const auto maximumEncounters = r.required<std::int64_t>("maximumEncounters");
    const auto initialDelay = r.required<double>("initialDelay");
    const auto minimumInterval = r.required<double>("minimumInterval");
    const auto maximumInterval = r.required<double>("maximumInterval");
    return WorldDirectorLimits::asStored(maximumInstances, maximumEncounters, initialDelay, minimumInterval,
                                         maximumInterval);
}

} // namespace kit
