/*
 * Writes an answered check-in as a JSON object and reads it back, leaving the answer itself to the
 * coding of AlignmentResponse.
 */
#include "tessavin/records/AlignmentRecord.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::AlignmentRecord;

kit::Json kit::JsonCoding<AlignmentRecord>::encode(const AlignmentRecord& value)
{
    JsonWriter writer;
    writer.set("date", value.date).set("response", value.response).set("workSeconds", value.workSeconds);
    return std::move(writer).json();
}

AlignmentRecord kit::JsonCoding<AlignmentRecord>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Values fill the fields by position, so this order must follow the struct when fields change.
    return AlignmentRecord{reader.required<Date>("date"),
                           reader.required<tessavin::AlignmentResponse>("response"),
                           reader.required<double>("workSeconds")};
}
