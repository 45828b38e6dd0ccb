/*
 * Turns journal entries into JSON lines and back, and plays them into a pipeline. `encodedLine`
 * and `decodedLine` go through the `JsonCoding` pair at the end, where schema, kind and time are
 * required and the other fields may be absent. Decoding checks the shape of an entry, not whether
 * its schema number, kind or action is a known one.
 */
#include "tessavin/headband/MuseJournalEntry.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

namespace tessavin {

MuseJournalEntry::MuseJournalEntry(std::string kind, double time, std::optional<RuriRirideEvent> event,
                                   std::optional<std::string> action)
    : kind(std::move(kind)), time(time), event(std::move(event)), action(std::move(action))
{
}

std::string MuseJournalEntry::encodedLine() const
{
    return kit::encodeJson(kit::toJson(*this));
}

MuseJournalEntry MuseJournalEntry::decodedLine(std::string_view line)
{
    return kit::fromJson<MuseJournalEntry>(kit::parseJson(line));
}

// Events and ticks get the recorded `time`, not a clock reading, so a replay does not depend on
// when it runs. Actions hand no time to the pipeline; their place among the other entries is what
// counts, so entries must be applied in file order.
void MuseJournalEntry::apply(MuseSignalPipeline& pipeline) const
{
    if (kind == "event") {
        if (event)
            pipeline.ingest(*event, time);
    } else if (kind == "tick") {
        pipeline.tick(time);
    } else if (kind == "action" && action) {
        if (*action == "calibrate")
            pipeline.calibrate();
        else if (*action == "boundary")
            pipeline.boundary();
        else if (*action == "eyesOpenWork")
            pipeline.setContext(PhysiologyContext::eyesOpenWork);
        else if (*action == "eyesClosedRecovery")
            pipeline.setContext(PhysiologyContext::eyesClosedRecovery);
    }
}

} // namespace tessavin

using tessavin::MuseJournalEntry;

kit::Json kit::JsonCoding<MuseJournalEntry>::encode(const MuseJournalEntry& entry)
{
    Json object = Json::object();
    object["schema"] = entry.schema;
    object["kind"] = entry.kind;
    object["time"] = entry.time;
    // Absent fields are left out rather than written as null, so a plain tick holds just schema,
    // kind and time.
    if (entry.event)
        object["event"] = entry.event->json();
    if (entry.action)
        object["action"] = *entry.action;
    if (entry.audit)
        object["audit"] = toJson(*entry.audit);
    if (entry.origin)
        object["origin"] = *entry.origin;
    if (entry.createdAt)
        object["createdAt"] = entry.createdAt->seconds; // seconds since 2001, as a number
    if (entry.digest)
        object["digest"] = *entry.digest;
    if (entry.count)
        object["count"] = *entry.count;
    return object;
}

MuseJournalEntry kit::JsonCoding<MuseJournalEntry>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    MuseJournalEntry entry;
    entry.schema = reader.required<int>("schema");
    entry.kind = reader.required<std::string>("kind");
    entry.time = reader.required<double>("time");
    if (const Json* event = reader.find("event")) {
        // An event that is there but cannot be converted is an error; an empty field would make a
        // damaged line look like one without an event.
        entry.event = tessavin::RuriRirideEvent::fromJsonObject(*event);
        if (!entry.event)
            throw JsonDecodingError(reader.keyPath("event"), "not a bridge event");
    }
    entry.action = reader.optional<std::string>("action");
    entry.audit = reader.optional<tessavin::MuseFeatureAudit>("audit");
    entry.origin = reader.optional<std::string>("origin");
    if (const auto seconds = reader.optional<double>("createdAt"))
        entry.createdAt = Date{*seconds};
    entry.digest = reader.optional<std::string>("digest");
    entry.count = reader.optional<std::int64_t>("count");
    return entry;
}
