/*
 * Holds one flat record of motion and pulse results, filled from a pipeline by a static method and
 * stored through the JSON coding declared at the end.
 */
#pragma once

#include <optional>
#include <string>

#include "kit/foundation/Json.hpp"
#include "tessavin/headband/PhysiologyContext.hpp"

namespace tessavin {

// A declaration is enough because the pipeline is only taken by reference, which spares users of
// this header the pipeline's own header.
class MuseSignalPipeline;

// The motion and pulse outputs of a pipeline at one moment, as a journal's tick line records them.
struct MuseAuxiliaryAudit {
    static constexpr int version = 1;

    int schemaVersion = version;
    PhysiologyContext context = PhysiologyContext::eyesOpenWork;
    std::optional<bool> headbandOn;
    bool motionFresh = false;
    bool moving = false;
    std::optional<double> motionSampleEnd;
    bool pulseValid = false;
    std::optional<double> candidateBPM;
    std::optional<double> prvRMSSDMilliseconds;
    int validIntervalCount = 0;
    double pulseWindowSeconds = 0;
    std::optional<double> pulseWindowEnd;
    std::string pulseReason;

    static MuseAuxiliaryAudit of(const MuseSignalPipeline& pipeline);

    // Compares field by field, so a NaN in any number makes two otherwise equal audits differ.
    bool operator==(const MuseAuxiliaryAudit&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::MuseAuxiliaryAudit> {
    static Json encode(const tessavin::MuseAuxiliaryAudit& audit);
    static tessavin::MuseAuxiliaryAudit decode(const Json& value, const std::string& path);
};
