/*
 * Writes a day as a JSON object and reads it back; the two agree because the flag encode leaves
 * out is the default decode falls back to.
 */
#include "tessavin/collection/CollectionDay.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::CollectionDay;

kit::Json kit::JsonCoding<CollectionDay>::encode(const CollectionDay& value)
{
    JsonWriter writer;
    writer.set("key", value.key);
    if (value.onOrBefore)
        writer.set("onOrBefore", true);
    return std::move(writer).json();
}

CollectionDay kit::JsonCoding<CollectionDay>::decode(const Json& value, const std::string& path)
{
    JsonReader reader(value, path);
    return CollectionDay(reader.required<std::string>("key"), reader.optionalOr<bool>("onOrBefore", false));
}
