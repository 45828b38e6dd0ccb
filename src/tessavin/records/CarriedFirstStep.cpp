/*
 * Writes a carried first step as a JSON object and reads it back.
 */
#include "tessavin/records/CarriedFirstStep.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::CarriedFirstStep;

kit::Json kit::JsonCoding<CarriedFirstStep>::encode(const CarriedFirstStep& value)
{
    JsonWriter writer;
    writer.set("text", value.text).set("dayKey", value.dayKey);
    return std::move(writer).json();
}

CarriedFirstStep kit::JsonCoding<CarriedFirstStep>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Both fields are strings, so swapping them would compile and silently mix text and day; keep
    // the struct's order.
    return CarriedFirstStep{reader.required<std::string>("text"), reader.required<std::string>("dayKey")};
}
