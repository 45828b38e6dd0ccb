/*
 * Decides whether a keepsake is visible and converts records to and from JSON. The two conversions
 * mirror each other: the eight keys that encode writes with set are the ones decode requires, and
 * the six written with setOptional are read as optional. A change to a key or to its optionality
 * has to be made on both sides, or stored records stop reading back as they were written.
 */
#include "tessavin/keepsake/KeepsakeRecord.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

// A pending record counts only once relaySubmittedAt is set, so one that still waits for its
// submission stays hidden. relayTaskID plays no part in the answer.
bool KeepsakeRecord::isShown() const
{
    switch (state) {
    case KeepsakeState::ready:
        return true;
    case KeepsakeState::pending:
        return relaySubmittedAt.has_value();
    case KeepsakeState::failed:
        return false;
    }
    // Reached only if state holds a value outside the enumerators. The switch has no default, so a
    // compiler can warn when a new state is not handled.
    return false;
}

} // namespace tessavin

using tessavin::KeepsakeRecord;

kit::Json kit::JsonCoding<KeepsakeRecord>::encode(const KeepsakeRecord& record)
{
    JsonWriter writer;
    writer.set("id", record.id)
        .set("dayKey", record.dayKey)
        .set("createdAt", record.createdAt)
        .set("sentence", record.sentence)
        .set("lang", record.lang)
        .set("source", record.source)
        .set("state", record.state)
        .setOptional("libraryID", record.libraryID)
        .setOptional("relayTaskID", record.relayTaskID)
        .setOptional("relaySubmittedAt", record.relaySubmittedAt)
        .setOptional("fallbackReason", record.fallbackReason)
        .setOptional("modelFile", record.modelFile)
        .setOptional("presentedAt", record.presentedAt)
        .set("ordinal", record.ordinal);
    // The writer is given up here, so nothing may be set on it after this call.
    return std::move(writer).json();
}

KeepsakeRecord kit::JsonCoding<KeepsakeRecord>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    KeepsakeRecord record;
    record.id = reader.required<UUID>("id");
    record.dayKey = reader.required<std::string>("dayKey");
    record.createdAt = reader.required<Date>("createdAt");
    record.sentence = reader.required<std::string>("sentence");
    record.lang = reader.required<std::string>("lang");
    record.source = reader.required<tessavin::KeepsakeSource>("source");
    record.state = reader.required<tessavin::KeepsakeState>("state");
    record.libraryID = reader.optional<std::string>("libraryID");
    record.relayTaskID = reader.optional<std::string>("relayTaskID");
    record.relaySubmittedAt = reader.optional<Date>("relaySubmittedAt");
    record.fallbackReason = reader.optional<std::string>("fallbackReason");
    record.modelFile = reader.optional<std::string>("modelFile");
    record.presentedAt = reader.optional<Date>("presentedAt");
    record.ordinal = reader.required<std::int64_t>("ordinal");
    return record;
}
