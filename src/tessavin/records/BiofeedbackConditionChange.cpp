/*
 * Writes a change of condition as a JSON object and reads it back, with the condition stored by
 * its name through its own coding.
 */
#include "tessavin/records/BiofeedbackConditionChange.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::BiofeedbackConditionChange;

kit::Json kit::JsonCoding<BiofeedbackConditionChange>::encode(const BiofeedbackConditionChange& value)
{
    JsonWriter writer;
    writer.set("date", value.date).set("condition", value.condition);
    return std::move(writer).json();
}

BiofeedbackConditionChange kit::JsonCoding<BiofeedbackConditionChange>::decode(const Json& value,
                                                                               const std::string& path)
{
    const JsonReader reader(value, path);
    // The values fill the struct by position, so their order must match its fields.
    return BiofeedbackConditionChange{reader.required<Date>("date"),
                                      reader.required<tessavin::BiofeedbackCondition>("condition")};
}
