/*
 * Writes a waiting check-in as a JSON object and reads it back under the same three keys.
 */
#include "tessavin/records/AlignmentPrompt.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::AlignmentPrompt;

kit::Json kit::JsonCoding<AlignmentPrompt>::encode(const AlignmentPrompt& value)
{
    JsonWriter writer;
    writer.set("id", value.id).set("date", value.date).set("sessionID", value.sessionID);
    return std::move(writer).json();
}

AlignmentPrompt kit::JsonCoding<AlignmentPrompt>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Values fill the fields by position; swapping the two identifiers would still compile, so
    // keep the struct's order.
    return AlignmentPrompt{reader.required<UUID>("id"), reader.required<Date>("date"),
                           reader.required<UUID>("sessionID")};
}
