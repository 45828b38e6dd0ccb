/*
 * Finds records by identifier and moves the whole index to and from JSON. encoded and decode both
 * go through the JsonCoding specialization at the end, where the stored keys are spelled once for
 * writing and once for reading, so a renamed key must change in both places.
 */
#include "tessavin/keepsake/KeepsakeIndex.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

KeepsakeIndex::KeepsakeIndex(kit::Date startedAt, std::vector<KeepsakeRecord> records)
    : startedAt(startedAt), records(std::move(records))
{
}

std::optional<KeepsakeRecord> KeepsakeIndex::record(const kit::UUID& id) const
{
    for (const KeepsakeRecord& candidate : records) {
        if (candidate.id == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The pointer aims into the records vector, so adding or removing records can invalidate it; look
// the record up again afterwards.
KeepsakeRecord* KeepsakeIndex::find(const kit::UUID& id)
{
    for (KeepsakeRecord& candidate : records) {
        if (candidate.id == id) {
            return &candidate;
        }
    }
    return nullptr;
}

std::string KeepsakeIndex::encoded() const
{
    return kit::encodeJson(kit::toJson(*this), kit::JsonStyle::pretty);
}

KeepsakeIndex KeepsakeIndex::decode(std::string_view bytes)
{
    return kit::fromJson<KeepsakeIndex>(kit::parseJson(bytes));
}

} // namespace tessavin

using tessavin::KeepsakeIndex;

kit::Json kit::JsonCoding<KeepsakeIndex>::encode(const KeepsakeIndex& index)
{
    JsonWriter writer;
    writer.set("schemaVersion", index.schemaVersion)
        .set("startedAt", index.startedAt)
        .set("records", index.records);
    return std::move(writer).json();
}

KeepsakeIndex kit::JsonCoding<KeepsakeIndex>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    KeepsakeIndex index;
    // Any integer version is taken as read, without a comparison with currentSchemaVersion.
    index.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    index.startedAt = reader.required<Date>("startedAt");
    index.records = reader.required<std::vector<tessavin::KeepsakeRecord>>("records");
    return index;
}
