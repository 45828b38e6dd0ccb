/*
 * Translates the summary of a finished practice to and from its stored JSON object. Encoding
 * writes every field except the two means, which appear only when they hold a value. Decoding
 * reads the mode, duration and valid seconds before the coverage fields, because the fallbacks for
 * those are computed from them.
 */
#include "tessavin/headband/BiofeedbackSummary.hpp"

#include "kit/foundation/JsonReader.hpp"

using tessavin::BiofeedbackMode;
using tessavin::BiofeedbackSummary;

kit::Json kit::JsonCoding<BiofeedbackSummary>::encode(const BiofeedbackSummary& summary)
{
    Json object = Json::object();
    object["id"] = toJson(summary.id);
    object["startedAt"] = summary.startedAt.seconds;
    object["duration"] = summary.duration;
    object["plannedDuration"] = summary.plannedDuration;
    object["mode"] = toJson(summary.mode);
    object["validSeconds"] = summary.validSeconds;
    object["invalidSeconds"] = summary.invalidSeconds;
    object["receivedSeconds"] = summary.receivedSeconds;
    object["interpretedSeconds"] = summary.interpretedSeconds;
    object["reasonSeconds"] = toJson(summary.reasonSeconds);
    // An absent mean leaves its key out instead of writing 0, so a practice without a measurement
    // stays distinct from one that measured zero.
    if (summary.meanBPM)
        object["meanBPM"] = *summary.meanBPM;
    if (summary.meanStillness)
        object["meanStillness"] = *summary.meanStillness;
    object["completed"] = summary.completed;
    object["algorithmVersion"] = summary.algorithmVersion;
    return object;
}

BiofeedbackSummary kit::JsonCoding<BiofeedbackSummary>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    BiofeedbackSummary summary;
    summary.id = reader.required<UUID>("id");
    summary.startedAt = Date{reader.required<double>("startedAt")};
    summary.duration = reader.required<double>("duration");
    summary.plannedDuration = reader.required<double>("plannedDuration");
    summary.mode = reader.required<BiofeedbackMode>("mode");
    summary.validSeconds = reader.required<double>("validSeconds");
    summary.invalidSeconds = reader.required<double>("invalidSeconds");
    summary.meanBPM = reader.optional<double>("meanBPM");
    summary.meanStillness = reader.optional<double>("meanStillness");
    summary.completed = reader.required<bool>("completed");
    summary.algorithmVersion = reader.required<std::string>("algorithmVersion");

    const bool signalMode = tessavin::accountsCoverage(summary.mode);
    // The fallback differs by mode: with 240 valid seconds and no stored value, a mode that
    // accounts for coverage gets 240 and another mode gets 0.
    summary.receivedSeconds =
        reader.optionalOr<double>("receivedSeconds", signalMode ? summary.validSeconds : 0);
    summary.interpretedSeconds = reader.optionalOr<double>("interpretedSeconds", 0);
    if (const auto reasons = reader.optional<std::map<std::string, double>>("reasonSeconds")) {
        summary.reasonSeconds = *reasons;
    } else if (signalMode && summary.interpretedSeconds < summary.duration) {
        // The time nobody explained goes under one key, so the reasons still add up to the
        // uninterpreted part: a 600 s practice without interpretedSeconds gets 600 here.
        summary.reasonSeconds["legacyUnclassified"] = summary.duration - summary.interpretedSeconds;
    }
    return summary;
}
