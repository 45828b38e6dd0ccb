/*
 * Copies a pipeline's latest results into a plain record and carries that record to and from JSON.
 * `of` takes most values from the analyzer's snapshot and the rest from the pipeline itself.
 * `encode` and `decode` must agree on the keys and on which values may be absent, or a written
 * record does not read back equal to the one in memory.
 */
#include "tessavin/headband/MuseFeatureAudit.hpp"

#include <cmath>

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {

MuseFeatureAudit MuseFeatureAudit::of(const MuseSignalPipeline& pipeline, double time)
{
    const auto& snapshot = pipeline.analyzer().snapshot();
    MuseFeatureAudit audit;
    audit.algorithm = snapshot.algorithmVersion;
    audit.pipeline = std::string(MuseSignalPipeline::version);
    audit.windowStart = snapshot.windowStart;
    audit.windowEnd = snapshot.windowEnd;
    // Without a window end there is no age to measure, so `ageSeconds` stays empty, which is
    // different from 0.
    if (snapshot.windowEnd) {
        const double age = time - *snapshot.windowEnd;
        // A negative or NaN age becomes 0: at time 12.5 a window end of 10 gives 2.5, while a
        // window end of 13 gives 0. NaN needs its own test because `NaN < 0` is false.
        audit.ageSeconds = std::isnan(age) || age < 0 ? 0 : age;
    }
    audit.channelNames = snapshot.channelNames;
    audit.channelQuality.assign(snapshot.channelQuality.begin(), snapshot.channelQuality.end());
    audit.powers.assign(snapshot.channelBands.begin(), snapshot.channelBands.end());
    audit.mind = snapshot.mind.trend;
    audit.focus = snapshot.focus.trend;
    audit.feedback = pipeline.feedback();
    audit.reason = snapshot.signalReason;
    audit.coverage = pipeline.coverage();
    audit.auxiliary = MuseAuxiliaryAudit::of(pipeline);
    return audit;
}

} // namespace tessavin

using tessavin::EEGBandPowers;
using tessavin::MuseFeatureAudit;

kit::Json kit::JsonCoding<MuseFeatureAudit>::encode(const MuseFeatureAudit& audit)
{
    // An element without powers is written as null and not skipped, so that the others keep their
    // index: values at 0 and 2 only give [object, null, object].
    Json powers = Json::array();
    for (const auto& element : audit.powers)
        powers.push_back(element ? toJson(*element) : Json(nullptr));
    JsonWriter writer;
    writer.set("algorithm", audit.algorithm).set("pipeline", audit.pipeline);
    writer.setOptional("windowStart", audit.windowStart).setOptional("windowEnd", audit.windowEnd);
    writer.setOptional("ageSeconds", audit.ageSeconds).set("channelNames", audit.channelNames);
    writer.set("channelQuality", audit.channelQuality).set("powers", powers);
    writer.set("mind", audit.mind).set("focus", audit.focus).set("feedback", audit.feedback);
    writer.set("reason", audit.reason)
        .set("coverage", audit.coverage)
        .setOptional("auxiliary", audit.auxiliary);
    return std::move(writer).json();
}

MuseFeatureAudit kit::JsonCoding<MuseFeatureAudit>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    MuseFeatureAudit audit;
    audit.algorithm = reader.required<std::string>("algorithm");
    audit.pipeline = reader.required<std::string>("pipeline");
    audit.windowStart = reader.optional<double>("windowStart");
    audit.windowEnd = reader.optional<double>("windowEnd");
    audit.ageSeconds = reader.optional<double>("ageSeconds");
    audit.channelNames = reader.required<std::vector<std::string>>("channelNames");
    audit.channelQuality = reader.required<std::vector<tessavin::PhysiologyQuality>>("channelQuality");
    // Read by hand because single elements may be null. A missing key and a value that is not an
    // array both throw, each with the path of the key.
    const Json* powers = reader.find("powers");
    if (powers == nullptr)
        throw JsonDecodingError(reader.keyPath("powers"), "missing");
    if (!powers->is_array())
        throw JsonDecodingError(reader.keyPath("powers"),
                                "expected an array, found " + jsonTypeName(*powers));
    for (std::size_t i = 0; i < powers->size(); ++i) {
        const Json& element = (*powers)[i];
        // Null becomes an empty optional at the same index. Anything else has to decode as band
        // powers, and the index goes into its path so that an error points at the exact element.
        audit.powers.push_back(element.is_null() ? std::nullopt
                                                 : std::optional(fromJson<EEGBandPowers>(
                                                       element, jsonIndexPath(reader.keyPath("powers"), i))));
    }
    audit.mind = reader.required<tessavin::PhysiologyTrend>("mind");
    audit.focus = reader.required<tessavin::PhysiologyTrend>("focus");
    audit.feedback = reader.required<tessavin::PhysiologyTrend>("feedback");
    audit.reason = reader.required<std::string>("reason");
    audit.coverage = reader.required<tessavin::MuseCoverage>("coverage");
    audit.auxiliary = reader.optional<tessavin::MuseAuxiliaryAudit>("auxiliary");
    return audit;
}
