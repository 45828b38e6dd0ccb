#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.hpp"
#include "tessavin/headband/EEGBandPowers.hpp"
#include "tessavin/headband/MuseAuxiliaryAudit.hpp"
#include "tessavin/headband/MuseCoverage.hpp"
#include "tessavin/headband/PhysiologyQuality.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"

namespace tessavin {

class MuseSignalPipeline;

// What the analysis produced at one moment, recorded on a journal's tick line so a replay can compare.
struct MuseFeatureAudit {
    std::string algorithm;
    std::string pipeline;
    std::optional<double> windowStart;
    std::optional<double> windowEnd;
    std::optional<double> ageSeconds;
    std::vector<std::string> channelNames;
    std::vector<PhysiologyQuality> channelQuality;
    std::vector<std::optional<EEGBandPowers>> powers;
    PhysiologyTrend mind = PhysiologyTrend::unknown;
    PhysiologyTrend focus = PhysiologyTrend::unknown;
    PhysiologyTrend feedback = PhysiologyTrend::unknown;
    std::string reason;
    MuseCoverage coverage;
    std::optional<MuseAuxiliaryAudit> auxiliary;

    // The pipeline's present outputs at uptime `time`; reads the pipeline only.
    static MuseFeatureAudit of(const MuseSignalPipeline& pipeline, double time);

    bool operator==(const MuseFeatureAudit&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::MuseFeatureAudit> {
    static Json encode(const tessavin::MuseFeatureAudit& audit);
    static tessavin::MuseFeatureAudit decode(const Json& value, const std::string& path);
};
