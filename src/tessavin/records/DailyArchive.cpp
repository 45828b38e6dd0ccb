/*
 * Writes one day's tasks with their day key as a JSON object and reads them back.
 */
#include "tessavin/records/DailyArchive.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::DailyArchive;

kit::Json kit::JsonCoding<DailyArchive>::encode(const DailyArchive& value)
{
    JsonWriter writer;
    writer.set("dayKey", value.dayKey).set("tasks", value.tasks);
    return std::move(writer).json();
}

DailyArchive kit::JsonCoding<DailyArchive>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Each task is decoded by the coding of DailyTask, so its stored form is decided there.
    return DailyArchive{reader.required<std::string>("dayKey"),
                        reader.required<std::vector<tessavin::DailyTask>>("tasks")};
}
