/*
 * Converts a daily task to and from a JSON object. Both functions spell out the same six keys, so
 * a key renamed in one must be renamed in the other.
 */
#include "tessavin/records/DailyTask.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::DailyTask;

kit::Json kit::JsonCoding<DailyTask>::encode(const DailyTask& value)
{
    JsonWriter writer;
    writer.set("id", value.id)
        .set("title", value.title)
        .set("isComplete", value.isComplete)
        .setOptional("completedAt", value.completedAt)
        .set("isImportant", value.isImportant)
        .setOptional("createdAt", value.createdAt);
    // The writer is given up here, so nothing may be set on it afterwards.
    return std::move(writer).json();
}

DailyTask kit::JsonCoding<DailyTask>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    DailyTask task;
    task.id = reader.required<UUID>("id");
    task.title = reader.required<std::string>("title");
    task.isComplete = reader.required<bool>("isComplete");
    task.completedAt = reader.optional<Date>("completedAt");
    // No other key has a fallback value of its own.
    task.isImportant = reader.optionalOr<bool>("isImportant", false);
    task.createdAt = reader.optional<Date>("createdAt");
    return task;
}
