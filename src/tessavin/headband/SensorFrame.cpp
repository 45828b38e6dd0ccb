/*
 * Builds sensor frames, checks them and converts them to and from JSON. Decoding ensures only that
 * the required keys are there with the right types; whether the contents make sense is a separate
 * question that `hasValidMetadata` answers. The two steps are independent, so code that reads a
 * frame has to ask for the check itself.
 */
#include "tessavin/headband/SensorFrame.hpp"

#include <algorithm>
#include <cmath>

#include "kit/foundation/JsonReader.hpp"

namespace tessavin {

// Schema version, channel, units and generator version are not parameters and keep the defaults of
// the class. Texts and samples are taken by value and moved in, so a caller can hand over a
// temporary without a further copy.
SensorFrame::SensorFrame(std::uint64_t sequence, kit::Date receivedAt, double receivedUptime,
                         SensorOrigin origin, std::vector<double> samples, double demoIntensity,
                         SensorQuality quality, std::optional<std::string> reason, std::string streamID,
                         double sampleRateHz, std::optional<double> recordedOffsetSeconds)
    : streamID(std::move(streamID)), sequence(sequence), receivedAt(receivedAt),
      receivedUptime(receivedUptime), origin(origin), sampleRateHz(sampleRateHz), samples(std::move(samples)),
      demoIntensity(demoIntensity), quality(quality), reason(std::move(reason)),
      recordedOffsetSeconds(recordedOffsetSeconds)
{
}

bool SensorFrame::hasValidMetadata() const
{
    const auto finite = [](double value) { return std::isfinite(value); };
    // The rate and the intensity need no separate finiteness test: NaN fails each comparison, and
    // infinity fails the upper bound. A rate of 1000 passes and 0 does not, while an intensity of
    // exactly 0 or 1 passes. Quality, reason and recorded offset are not examined, so a frame
    // marked as bad can still have valid metadata.
    return schemaVersion == 1 && !streamID.empty() && channel == fixedChannel && units == fixedUnits &&
           generatorVersion == fixedGeneratorVersion && sampleRateHz > 0 && sampleRateHz <= 1000 &&
           finite(receivedUptime) && finite(receivedAt.seconds) && !samples.empty() &&
           samples.size() <= maximumSamples && std::all_of(samples.begin(), samples.end(), finite) &&
           demoIntensity >= 0 && demoIntensity <= 1;
}

} // namespace tessavin

using tessavin::SensorFrame;

kit::Json kit::JsonCoding<SensorFrame>::encode(const SensorFrame& frame)
{
    Json object = Json::object();
    object["schemaVersion"] = frame.schemaVersion;
    object["streamID"] = frame.streamID;
    object["sequence"] = frame.sequence;
    // Stored as the bare number of seconds, which `decode` wraps in a `Date` again.
    object["receivedAt"] = frame.receivedAt.seconds;
    object["receivedUptime"] = frame.receivedUptime;
    object["origin"] = toJson(frame.origin);
    object["channel"] = frame.channel;
    object["units"] = frame.units;
    object["sampleRateHz"] = frame.sampleRateHz;
    object["generatorVersion"] = frame.generatorVersion;
    object["samples"] = toJson(frame.samples);
    object["demoIntensity"] = frame.demoIntensity;
    object["quality"] = toJson(frame.quality);
    // The two optional fields are left out when absent, in step with `decode`, which reads just
    // these two as optional.
    if (frame.reason)
        object["reason"] = *frame.reason;
    if (frame.recordedOffsetSeconds)
        object["recordedOffsetSeconds"] = *frame.recordedOffsetSeconds;
    return object;
}

SensorFrame kit::JsonCoding<SensorFrame>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Starts from a default frame and overwrites its fields, including the fixed ones such as
    // channel and units. A foreign channel name therefore survives decoding and is caught by
    // `hasValidMetadata`, not here.
    SensorFrame frame;
    frame.schemaVersion = reader.required<int>("schemaVersion");
    frame.streamID = reader.required<std::string>("streamID");
    frame.sequence = reader.required<std::uint64_t>("sequence");
    frame.receivedAt = Date{reader.required<double>("receivedAt")};
    frame.receivedUptime = reader.required<double>("receivedUptime");
    frame.origin = reader.required<tessavin::SensorOrigin>("origin");
    frame.channel = reader.required<std::string>("channel");
    frame.units = reader.required<std::string>("units");
    frame.sampleRateHz = reader.required<double>("sampleRateHz");
    frame.generatorVersion = reader.required<std::string>("generatorVersion");
    frame.samples = reader.required<std::vector<double>>("samples");
    frame.demoIntensity = reader.required<double>("demoIntensity");
    frame.quality = reader.required<tessavin::SensorQuality>("quality");
    frame.reason = reader.optional<std::string>("reason");
    frame.recordedOffsetSeconds = reader.optional<double>("recordedOffsetSeconds");
    return frame;
}
