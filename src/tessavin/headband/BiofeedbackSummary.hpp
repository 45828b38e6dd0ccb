#pragma once

#include <map>
#include <optional>
#include <string>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/headband/BiofeedbackMode.hpp"

namespace tessavin {

// What one finished practice leaves in the history: how long it ran and how much of it the signal covered.
// Dates are stored as numbers of seconds since 2001, not as ISO text, like the rest of the headband files.
struct BiofeedbackSummary {
    kit::UUID id;
    kit::Date startedAt;
    double duration = 0;
    double plannedDuration = 0;
    BiofeedbackMode mode = BiofeedbackMode::mind;
    double validSeconds = 0;
    double invalidSeconds = 0;
    std::optional<double> meanBPM;
    std::optional<double> meanStillness;
    bool completed = false;
    std::string algorithmVersion;
    double receivedSeconds = 0;
    double interpretedSeconds = 0;
    std::map<std::string, double> reasonSeconds;

    bool operator==(const BiofeedbackSummary&) const = default;
};

} // namespace tessavin

// Summaries written before coverage was accounted lack receivedSeconds, interpretedSeconds and reasonSeconds;
// they read with defaults derived from what they do hold and keep their stored algorithm version.
template <> struct kit::JsonCoding<tessavin::BiofeedbackSummary> {
    static Json encode(const tessavin::BiofeedbackSummary& summary);
    static tessavin::BiofeedbackSummary decode(const Json& value, const std::string& path);
};
