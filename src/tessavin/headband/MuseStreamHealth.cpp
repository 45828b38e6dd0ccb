/*
 * Converts the health record of one stream to JSON and back, with both directions using the same
 * keys. A new field has to be added to both functions, or it is lost on the way through.
 */
#include "tessavin/headband/MuseStreamHealth.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

// The counters, the reasons and the last reason are always written and required; the optional times are
// written only when present.
kit::Json kit::JsonCoding<tessavin::MuseStreamHealth>::encode(const tessavin::MuseStreamHealth& health)
{
    JsonWriter writer;
    writer.set("received", health.received).set("accepted", health.accepted);
    writer.set("missingValues", health.missingValues).set("discontinuities", health.discontinuities);
    // Written even when no sample was rejected, because decode requires the key.
    writer.set("reasons", health.reasons);
    writer.setOptional("lastArrival", health.lastArrival).setOptional("lastAccepted", health.lastAccepted);
    writer.setOptional("continuousSince", health.continuousSince)
        .setOptional("nominalRate", health.nominalRate);
    writer.setOptional("observedRate", health.observedRate).set("lastReason", health.lastReason);
    writer.setOptional("clockSkewSeconds", health.clockSkewSeconds);
    // The writer is given up here, so nothing can be set after this.
    return std::move(writer).json();
}

tessavin::MuseStreamHealth kit::JsonCoding<tessavin::MuseStreamHealth>::decode(const Json& value,
                                                                               const std::string& path)
{
    JsonReader reader(value, path);
    tessavin::MuseStreamHealth health;
    health.received = reader.required<std::int64_t>("received");
    health.accepted = reader.required<std::int64_t>("accepted");
    health.missingValues = reader.required<std::int64_t>("missingValues");
    health.discontinuities = reader.required<std::int64_t>("discontinuities");
    health.reasons = reader.required<std::map<std::string, std::int64_t>>("reasons");
    // A time that was absent when written comes back empty and not as zero, which keeps "not yet"
    // apart from uptime 0.
    health.lastArrival = reader.optional<double>("lastArrival");
    health.lastAccepted = reader.optional<double>("lastAccepted");
    health.continuousSince = reader.optional<double>("continuousSince");
    health.nominalRate = reader.optional<double>("nominalRate");
    health.observedRate = reader.optional<double>("observedRate");
    // Replaces the default "waiting", which encode writes out like any other reason, so a stream
    // without samples survives the round trip unchanged.
    health.lastReason = reader.required<std::string>("lastReason");
    health.clockSkewSeconds = reader.optional<double>("clockSkewSeconds");
    return health;
}
