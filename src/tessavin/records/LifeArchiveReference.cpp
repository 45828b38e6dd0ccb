/*
 * Converts a reference to a history file to and from a JSON object with three required strings.
 */
#include "tessavin/records/LifeArchiveReference.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::LifeArchiveReference;

kit::Json kit::JsonCoding<LifeArchiveReference>::encode(const LifeArchiveReference& value)
{
    JsonWriter writer;
    writer.set("dayKey", value.dayKey).set("fileName", value.fileName).set("sha256", value.sha256);
    return std::move(writer).json();
}

LifeArchiveReference kit::JsonCoding<LifeArchiveReference>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // The values fill the struct by position, so their order must match its members; all are
    // strings, and a swap would still compile.
    return LifeArchiveReference{reader.required<std::string>("dayKey"),
                                reader.required<std::string>("fileName"),
                                reader.required<std::string>("sha256")};
}
