/*
 * Captures what a pipeline currently reports about motion and pulse, and converts that record to
 * JSON and back. Motion flags and pulse values come from the analyzer's snapshot, while the end of
 * the motion data is worked out from the pipeline's stream health. The values are copied into a
 * plain struct, so an audit does not change when the pipeline moves on. encode and decode share
 * their key names, which must change together.
 */
#include "tessavin/headband/MuseAuxiliaryAudit.hpp"

#include <algorithm>

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {
namespace {

// Empty both when the pipeline has no health entry for the stream and when the entry holds no
// accepted time.
std::optional<double> lastAccepted(const MuseSignalPipeline& pipeline, std::string_view stream)
{
    const auto found = pipeline.health().find(stream);
    return found == pipeline.health().end() ? std::nullopt : found->second.lastAccepted;
}

} // namespace

MuseAuxiliaryAudit MuseAuxiliaryAudit::of(const MuseSignalPipeline& pipeline)
{
    const auto& snapshot = pipeline.analyzer().snapshot();
    MuseAuxiliaryAudit audit;
    audit.context = snapshot.context;
    audit.headbandOn = snapshot.headbandOn;
    audit.motionFresh = snapshot.motion.isFresh;
    audit.moving = snapshot.motion.moving;
    const auto acceleration = lastAccepted(pipeline, "accel");
    const auto rotation = lastAccepted(pipeline, "gyro");
    // Motion needs both sensors, so the earlier of the two ends counts: accel at 12.4 and gyro at
    // 12.1 give 12.1, the last moment both have reached. With either one missing, the field stays
    // empty.
    if (acceleration && rotation)
        audit.motionSampleEnd = std::min(*acceleration, *rotation);
    // The candidate rate and the other pulse values are copied whether or not the pulse is valid,
    // so pulseValid has to be read along with them.
    audit.pulseValid = snapshot.pulse.isValid;
    audit.candidateBPM = snapshot.pulse.candidateBPM;
    audit.prvRMSSDMilliseconds = snapshot.pulse.prvRMSSDMilliseconds;
    audit.validIntervalCount = snapshot.pulse.validIntervalCount;
    audit.pulseWindowSeconds = snapshot.pulse.windowSeconds;
    audit.pulseWindowEnd = snapshot.pulse.windowEnd;
    audit.pulseReason = snapshot.pulse.reason;
    return audit;
}

} // namespace tessavin

using tessavin::MuseAuxiliaryAudit;

kit::Json kit::JsonCoding<MuseAuxiliaryAudit>::encode(const MuseAuxiliaryAudit& audit)
{
    JsonWriter writer;
    writer.set("schemaVersion", audit.schemaVersion).set("context", audit.context);
    writer.setOptional("headbandOn", audit.headbandOn).set("motionFresh", audit.motionFresh);
    writer.set("moving", audit.moving).setOptional("motionSampleEnd", audit.motionSampleEnd);
    writer.set("pulseValid", audit.pulseValid).setOptional("candidateBPM", audit.candidateBPM);
    writer.setOptional("prvRMSSDMilliseconds", audit.prvRMSSDMilliseconds);
    writer.set("validIntervalCount", audit.validIntervalCount)
        .set("pulseWindowSeconds", audit.pulseWindowSeconds);
    writer.setOptional("pulseWindowEnd", audit.pulseWindowEnd).set("pulseReason", audit.pulseReason);
    return std::move(writer).json();
}

MuseAuxiliaryAudit kit::JsonCoding<MuseAuxiliaryAudit>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    MuseAuxiliaryAudit audit;
    // The stored number replaces the default, so a decoded audit shows the version it was written
    // with.
    audit.schemaVersion = reader.required<int>("schemaVersion");
    audit.context = reader.required<tessavin::PhysiologyContext>("context");
    audit.headbandOn = reader.optional<bool>("headbandOn");
    audit.motionFresh = reader.required<bool>("motionFresh");
    audit.moving = reader.required<bool>("moving");
    audit.motionSampleEnd = reader.optional<double>("motionSampleEnd");
    audit.pulseValid = reader.required<bool>("pulseValid");
    audit.candidateBPM = reader.optional<double>("candidateBPM");
    audit.prvRMSSDMilliseconds = reader.optional<double>("prvRMSSDMilliseconds");
    audit.validIntervalCount = reader.required<int>("validIntervalCount");
    audit.pulseWindowSeconds = reader.required<double>("pulseWindowSeconds");
    audit.pulseWindowEnd = reader.optional<double>("pulseWindowEnd");
    audit.pulseReason = reader.required<std::string>("pulseReason");
    return audit;
}
